/*
 * Stretches the image's brightness by equalizing a damped histogram of V = max(R, G, B).
 * ContrastEqualize counts V in parallel row groups and adds the groups up. ContrastEqualizeMap
 * turns the total into a 256-entry map. Every row is then rewritten: grey pixels go through the
 * map directly, and coloured ones get a new V in HSV. The amount is the exponent each count is
 * raised to before it is accumulated.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/byte_tables.h"
#include "engine/numeric.h"
#include "engine/parallel_rows.h"
#include "tonal/hsv.h"
#include "tonal/power.h"
#include "tonal/tonal.h"

namespace mondoray {

// Each V maps to 255 times the share of damped counts at or below it, truncated; with a total of
// 10 and cumulative[v] of 4, scale is 25.5 and v maps to Trunc(102) = 102.
ByteMap ContrastEqualizeMap(const std::array<uint64_t, 256>& histogram, double amount) {
  const float exponent = static_cast<float>(amount);
  // Damped cumulative histogram in singles: each count raised to the amount.
  std::array<float, 256> cumulative;
  float total = 0;
  for (int i = 0; i < 256; ++i) {
    const float w = static_cast<float>(Power(histogram[static_cast<size_t>(i)], exponent));
    // total and cumulative[i] go through the same rounding steps from the same start, so
    // cumulative[255] equals total.
    total = static_cast<float>(static_cast<long double>(total) + w);
    cumulative[i] = i == 0 ? w : static_cast<float>(static_cast<long double>(cumulative[i - 1]) + w);
  }
  const long double scale = 255 / static_cast<long double>(total);
  ByteMap newV;
  for (int v = 0; v < 256; ++v) newV[v] = ClampByte(Trunc(scale * cumulative[v]));
  return newV;
}

void ContrastEqualize(Processor& proc, double amount, const std::function<void(int y)>& rowDone) {
  char caption[48];
  std::snprintf(caption, sizeof caption, "ContrastEqualize %.2f", amount);
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24}), caption);
  // When no frame is begun, the operation returns without touching the image or the progress.
  if (!frame) return;
  Bitmap& work = *frame->work;
  const int width = work.Width(), height = work.Height();
  const bool tellRows = rowDone && !frame->selectionWork;

  // Histogram of V = max(R, G, B), counted in groups of rows that are added up afterwards.
  const int groups = std::min(height, 64);
  // Each group has its own 256 counters, so no thread writes shared counts; the groups are added
  // up serially below.
  std::vector<std::array<uint64_t, 256>> partial(static_cast<size_t>(groups), std::array<uint64_t, 256>{});
  ParallelRows(
      0, groups, int64_t{width} * (height / groups),
      [&](int g) {
        // Four counts per value, taken in turn, so that a run of equal values does not make each
        // count wait for the one before.
        std::array<std::array<uint32_t, 256>, 4> counts{};
        // Rows are split at height * g / groups in 64 bits; with height 100 and 64 groups, group 0
        // takes row 0 and group 1 takes rows 1 and 2.
        for (int y = static_cast<int>(int64_t{height} * g / groups); y < int64_t{height} * (g + 1) / groups; ++y) {
          const Rgb* px = work.RGBRow(y);
          int x = 0;
          for (; x + 4 <= width; x += 4)
            for (int k = 0; k < 4; ++k) ++counts[static_cast<size_t>(k)][std::max({px[x + k].r, px[x + k].g, px[x + k].b})];
          // Pixels left over when width is not a multiple of four go to the first counter set; all
          // four sets are summed per value just after.
          for (; x < width; ++x) ++counts[0][std::max({px[x].r, px[x].g, px[x].b})];
        }
        std::array<uint64_t, 256>& hist = partial[static_cast<size_t>(g)];
        for (size_t v = 0; v < 256; ++v) hist[v] = uint64_t{counts[0][v]} + counts[1][v] + counts[2][v] + counts[3][v];
      },
      [](int) {});
  std::array<uint64_t, 256> hist{};
  for (const auto& p : partial)
    for (int i = 0; i < 256; ++i) hist[i] += p[i];

  const ByteMap newV = ContrastEqualizeMap(hist, amount);

  ParallelRows(
      0, height, width,
      [&](int y) {
        Rgb* px = work.RGBRow(y);
        uint8_t* bytes = reinterpret_cast<uint8_t*>(px);
        // A grey pixel's V equals each of its channels, so mapping every byte of the row gives the
        // HSV route's result without converting.
        if (AllGrey(bytes, static_cast<size_t>(width))) {  // each channel maps like V
          MapBytes(bytes, 3 * static_cast<size_t>(width), newV);
        } else {
          for (int x = 0; x < width; ++x) {
            const Rgb c = px[x];
            if (c.r == c.g && c.g == c.b) {
              const uint8_t v = newV[c.r];
              px[x] = {v, v, v};
            } else {
              const Hsv hsv = RGBToHSV(c.r, c.g, c.b);
              // Hue and saturation are kept and only V goes through the map.
              px[x] = HSVToRGB(hsv.h, hsv.s, newV[hsv.v]);
            }
          }
        }
        // tellRows is false when no callback was given or the frame works on a selection.
        if (tellRows) rowDone(y);
      },
      [&](int y) {
        if (proc.HasProgressHandler())
          proc.Progress(static_cast<int>(Trunc(static_cast<long double>(y) / height * 100)));
      });
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace mondoray
