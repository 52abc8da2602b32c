/*
 * Renders the grey conversion of a kept colour stage for a given mix. The constructor finds the
 * hue plane once from the colour bitmap. Each Render mixes every row to grey bytes in the caller's
 * buffer, counts them into per-group histograms, sums those, and then maps the buffer in place
 * through the contrast curve built from the summed histogram. HueAt and SaturationWeightAt read
 * the same kept stage for the sliders.
 */
#include "shell/mix_preview.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

#include "engine/byte_tables.h"
#include "engine/parallel_rows.h"
#include "shell/auto_convert.h"
#include "tonal/tonal.h"

namespace mondoray {

MixPreview::MixPreview(Bitmap colour)
    : colour_(std::move(colour)), hues_(colour_, 0, 0, colour_.Width(), colour_.Height()) {}

MixCounts MixPreview::Render(const GreyMixSettings& mix, uint8_t* rows, size_t stride) const {
  const GreyMixer mixer(mix);
  const int width = Width(), height = Height();
  if (width <= 0 || height <= 0) return {};
  // The mix and the histogram of its greys in groups of rows, then the contrast's mapping.
  const int groups = std::min(height, 64);
  std::vector<std::array<uint64_t, 256>> partial(static_cast<size_t>(groups), std::array<uint64_t, 256>{});
  std::atomic<int64_t> clipped = 0;
  ParallelRows(
      0, groups, int64_t{width} * (height / groups),
      [&](int g) {
        std::array<uint64_t, 256>& hist = partial[static_cast<size_t>(g)];
        int64_t groupClipped = 0;
        for (int y = static_cast<int>(int64_t{height} * g / groups); y < int64_t{height} * (g + 1) / groups; ++y) {
          uint8_t* grey = rows + static_cast<size_t>(y) * stride;
          groupClipped += mixer.MixRow(colour_.RGBRow(y), hues_, y, width, grey);
          for (int x = 0; x < width; ++x) ++hist[grey[x]];
        }
        clipped += groupClipped;
      },
      [](int) {});
  std::array<uint64_t, 256> hist{};
  for (const auto& p : partial)
    for (size_t v = 0; v < 256; ++v) hist[v] += p[v];
  // The contrast mapping needs the whole picture's histogram, so it runs only after every group
  // has been summed.
  const ByteMap levels = ContrastEqualizeMap(hist, kConversionContrast);
  ParallelRows(
      0, height, width, [&](int y) { MapBytes(rows + static_cast<size_t>(y) * stride, static_cast<size_t>(width), levels); },
      [](int) {});
  return {int64_t{width} * height, clipped.load()};
}

uint16_t MixPreview::HueAt(int x, int y) const { return hues_.At(x, y); }

double MixPreview::SaturationWeightAt(int x, int y) const {
  if (colour_.IsEmpty()) return 0;
  x = std::clamp(x, 0, Width() - 1), y = std::clamp(y, 0, Height() - 1);
  return SaturationWeightOf(colour_.RGBRow(y)[x]);
}

}  // namespace mondoray
