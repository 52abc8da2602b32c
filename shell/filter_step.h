#pragma once
// The optimisation filter step: run one filter of the fixed table on the processor's image and
// blend the result with the image as it was before, at an opacity. The optimise dialog's
// preview, its "Übernehmen" and the conversion on open all go through FilterImage.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/image_proc.h"

namespace mondoray {

enum class TFilterType : uint8_t {
  Contrast,
  Tiefen,
  AutoEqualize,
  AutoSharp,
  WallisFilter,
  WhiteBalance_GrayWorld,  // used only by the conversion on open
  AutoImageEnhance3,       // used only by the conversion on open
};
inline constexpr int kFilterTypeCount = 7;

struct TFilterInfo {
  TFilterType type;
  std::string_view name;     // as the type spells it; the command line takes it
  // The optimise dialog's caption in German (the window translates it under "Filters"); empty
  // for entries it never shows.
  std::string_view caption;
  // Runs the filter in place; contrastStrength (1..10) matters to Contrast only.
  void (*run)(TImageProc& proc, int contrastStrength);
  // If set: runs the filter and the blend over the image as it was in one go, without a copy of
  // the image, where FilterImage allows (the whole image in ie24RGB, no undo snapshots).
  void (*runBlended)(TImageProc& proc, int opacityPercent) = nullptr;
};

// The settings the table runs its operations with; the command line's steps show them as examples.
struct TSharpSettings {
  int intensity;
  double rate;
};
struct TDepthSettings {
  double gamma;
  int saturation;
};
struct TWallisSettings {
  int winWidth, winHeight, mean, stDev, inGain, edge, limit;
  bool thresholding;
};
inline constexpr TSharpSettings kSharpSettings{68, 0.035};
inline constexpr TDepthSettings kTiefenSettings{0.35, 80};
inline constexpr TDepthSettings kConversionDepthSettings{0.35, 85};  // AutoImageEnhance3
inline constexpr TWallisSettings kWallisSettings{2, 2, 50, 50, 50, 10, 50, false};
// Contrast's strength: the range of the optimise dialog's bar and of the command line's argument,
// and where both start.
inline constexpr int kMinContrastStrength = 1;
inline constexpr int kMaxContrastStrength = 10;
inline constexpr int kDefaultContrastStrength = 5;

const std::array<TFilterInfo, kFilterTypeCount>& Filters();
const TFilterInfo& FilterInfo(TFilterType filter);
// Case-insensitive.
std::optional<TFilterType> FilterTypeFromName(std::string_view name);

// The filter's result becomes opacityPercent (0..100) of the image, the rest is the image before
// the filter. With a selection, the filter and the blend change only the selection.
void FilterImage(TImageProc& proc, TFilterType filter, int opacityPercent,
                 int contrastStrength = kDefaultContrastStrength);

struct TPreviewSize {
  int width;
  int height;
  friend bool operator==(const TPreviewSize&, const TPreviewSize&) = default;
};
// The optimise dialog's preview: 400 pixels on the longer side, the other side in proportion,
// truncated; 0 for a very thin picture, which resampling reads as the picture's own side.
TPreviewSize OptimizePreviewSize(int width, int height);

}  // namespace mondoray
