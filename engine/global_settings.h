#pragma once
// Process-wide settings of the image library, created on first use and read-only after start-up
// (the batch converter reads them from several threads).

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/grey_weights.h"

namespace mondoray {

// The resize dialog lists the first twelve in this order and passes the item index as the filter.
enum class ResampleFilter : uint8_t {
  None,
  Triangle,
  Hermite,
  Bell,
  BSpline,
  Lanczos3,
  Mitchell,
  Nearest,
  Linear,
  FastLinear,
  Bilinear,
  Bicubic,
  ProjectBw,
  ProjectWb,
};
inline constexpr int kResampleFilterCount = 14;

// RotateAntialias::None turns without smoothing; the quarter-turn commands pass RotateAntialias::Fast.
enum class RotateAntialias : uint8_t { None, Fast, Bilinear, Bicubic };

struct GlobalSettings {
  // Weights of red, green and blue for 24-bit to 8-bit grey conversion (percent).
  int greyWeightRed = kDefaultGreyPercent.red;
  int greyWeightGreen = kDefaultGreyPercent.green;
  int greyWeightBlue = kDefaultGreyPercent.blue;
  ResampleFilter defaultResampleFilter = ResampleFilter::FastLinear;
  RotateAntialias defaultRotateAntialias = RotateAntialias::Fast;
  // Pictures above this many pixels are refused before any pixel memory is taken; the
  // environment variable MONDORAY_MAX_MEGAPIXELS sets it at start.
  int64_t maxPixels = int64_t{256} * 1000 * 1000;
};

GlobalSettings& Settings();

// A pixel limit in megapixels as the option and the environment variable give it: a whole
// number from 1 to 1,000,000; nullopt for anything else.
std::optional<int64_t> ParseMaxMegapixels(std::string_view text);

// Number of processor cores for the resampler's worker threads, determined once.
int DefaultCoresCount();

}  // namespace mondoray
