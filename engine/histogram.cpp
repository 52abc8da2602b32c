/*
 * Counts each pixel as DisplayRowBGR renders it, by red, green, blue and weighted grey level.
 * Empty or undisplayable pictures give zero counts.
 */
#include "engine/histogram.h"

#include <vector>

#include "engine/display_rows.h"
#include "engine/global_settings.h"

namespace mondoray {

LevelHistogram ComputeHistogram(const Bitmap& image) {
  LevelHistogram h;
  if (image.IsEmpty() || !CanDisplay(image.Format())) return h;
  const GlobalSettings& g = Settings();
  const int width = image.Width();
  std::vector<uint8_t> bgr(static_cast<size_t>(width) * 3);
  for (int y = 0; y < image.Height(); ++y) {
    DisplayRowBGR(image, y, bgr.data());
    for (int x = 0; x < width; ++x) {
      const uint8_t b = bgr[3 * x], gr = bgr[3 * x + 1], r = bgr[3 * x + 2];
      ++h.red[r];
      ++h.green[gr];
      ++h.blue[b];
      // The percent weights are summed, then divided and truncated: red 200, green 100, blue 50
      // with 21, 71, 8 give 11700 / 100 = grey 117.
      ++h.gray[(r * g.greyWeightRed + gr * g.greyWeightGreen + b * g.greyWeightBlue) / 100];
    }
  }
  h.pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(image.Height());
  return h;
}

}  // namespace mondoray
