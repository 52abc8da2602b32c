#pragma once
// The optimisation filter step: run one filter of the fixed table on the processor's image and
// blend the result with the image as it was before, at an opacity. The optimise dialog's
// preview, its "Übernehmen" and the conversion on open all go through FilterImage.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/processor.h"

namespace mondoray {

enum class FilterType : uint8_t {
  ContrastEqualize,
  DepthCorrection,
  AutoEqualize,
  EdgeSharpen,
  WallisFilter,
  ConversionGreyWorld,         // used only by the conversion on open
  ConversionDepthCorrection,  // used only by the conversion on open
};
inline constexpr int kFilterTypeCount = 7;

struct FilterInfo {
  FilterType type;
  std::string_view name;     // the command line's name of the filter
  std::string_view oldName;  // its 1.0 spelling, still accepted
  // The optimise dialog's caption in German (the window translates it under "Filters"); empty
  // for entries it never shows.
  std::string_view caption;
  // Runs the filter in place; contrastStrength (1..10) matters to Contrast only.
  void (*run)(Processor& proc, int contrastStrength);
  // If set: runs the filter and the blend over the image as it was in one go, without a copy of
  // the image, where FilterImage allows (the whole image in PixelFormat::Rgb24, no undo snapshots).
  void (*runBlended)(Processor& proc, int opacityPercent) = nullptr;
};

// The settings the table runs its operations with; the command line's steps show them as examples.
struct SharpenSettings {
  int intensity;
  double rate;
};
struct DepthSettings {
  double gamma;
  int saturation;
};
struct WallisSettings {
  int winWidth, winHeight, mean, stDev, inGain, edge, limit;
  bool thresholding;
};
inline constexpr SharpenSettings kSharpSettings{68, 0.035};
inline constexpr DepthSettings kTiefenSettings{0.35, 80};
inline constexpr DepthSettings kConversionDepthSettings{0.35, 85};  // DepthCorrection
inline constexpr WallisSettings kWallisSettings{2, 2, 50, 50, 50, 10, 50, false};
// Contrast's strength: the range of the optimise dialog's bar and of the command line's argument,
// and where both start.
inline constexpr int kMinContrastStrength = 1;
inline constexpr int kMaxContrastStrength = 10;
inline constexpr int kDefaultContrastStrength = 5;

const std::array<FilterInfo, kFilterTypeCount>& Filters();
const FilterInfo& FilterInfoOf(FilterType filter);
// By name or old name, case-insensitive.
std::optional<FilterType> FilterTypeFromName(std::string_view name);

// The filter's result becomes opacityPercent (0..100) of the image, the rest is the image before
// the filter. With a selection, the filter and the blend change only the selection.
void FilterImage(Processor& proc, FilterType filter, int opacityPercent,
                 int contrastStrength = kDefaultContrastStrength);

struct PreviewSize {
  int width;
  int height;
  friend bool operator==(const PreviewSize&, const PreviewSize&) = default;
};
// The optimise dialog's preview: 400 pixels on the longer side, the other side in proportion,
// truncated; 0 for a very thin picture, which resampling reads as the picture's own side.
PreviewSize OptimizePreviewSize(int width, int height);

}  // namespace mondoray
