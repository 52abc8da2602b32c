/*
 * Equalises an RGB24 image against its grey histogram while keeping local detail. Each pixel's
 * grey, taken from the global settings' integer weights, fills a 256-bin histogram, and
 * LevelRanges turns its cumulative shares into an output range per grey. Each pixel then takes
 * either its 3 x 3 neighbourhood mean, or its channels mapped through the low or high table,
 * depending on where the neighbourhood's grey falls in that range. Results go to a separate
 * bitmap, which is copied back at the end.
 */
#include <array>
#include <cstring>
#include <vector>

#include "engine/global_settings.h"
#include "engine/numeric.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

// Integer percentages per channel. Grey truncates the weighted sum divided by 100, and it indexes
// a 256-bin histogram, so the weights must keep it within 0..255.
struct Weights {
  int r, g, b;
  int Grey(int red, int green, int blue) const { return (red * r + green * g + blue * b) / 100; }
};

// low[k]..high[k]: the output levels grey level k earns by its share of the cumulative histogram.
// The subtraction stops when acc equals bin, so a level that ends exactly on a boundary shares
// that boundary level with the next one.
void LevelRanges(const std::array<uint32_t, 256>& count, int64_t pixels, std::array<int, 256>& low,
                 std::array<int, 256>& high) {
  // Worked case: 512 pixels give bin 2. A first level holding 5 pixels leaves acc at 1 after two
  // subtractions, so its low is 0 and its high 2, and the next level's low starts at 2.
  const double bin = static_cast<double>(static_cast<long double>(pixels) / 256);
  double acc = 0;
  int i = 0;
  for (int k = 0; k < 256; ++k) {
    low[k] = Clamp(i, 0, 255);
    acc = static_cast<double>(static_cast<long double>(acc) + count[k]);
    while (acc > bin) {
      acc = static_cast<double>(static_cast<long double>(acc) - bin);
      ++i;
    }
    high[k] = Clamp(i, 0, 255);
  }
}

}  // namespace

void AutoEqualize(Processor& proc) {
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24}), "AutoEqualize");
  if (!frame) return;
  Bitmap& work = *frame->work;
  const int width = work.Width(), height = work.Height();
  const GlobalSettings& settings = Settings();
  const Weights weights{settings.greyWeightRed, settings.greyWeightGreen, settings.greyWeightBlue};

  std::array<uint32_t, 256> count{};
  for (int y = 0; y < height; ++y) {
    const Rgb* row = work.RGBRow(y);
    for (int x = 0; x < width; ++x) ++count[weights.Grey(row[x].r, row[x].g, row[x].b)];
  }
  std::array<int, 256> low{}, high{};
  LevelRanges(count, int64_t{width} * height, low, high);

  // A separate bitmap is needed because each pixel reads the source rows above and below; writing
  // in place would feed already changed pixels into the next row's sums.
  Bitmap output;
  if (!output.Allocate(width, height, PixelFormat::Rgb24)) throw std::bad_alloc();
  // Per column, the sums of each channel over rows y - 1, y, y + 1 (edge rows repeat).
  std::vector<std::array<int, 3>> columnSum(static_cast<size_t>(width));
  const double step = static_cast<double>(100 / ((height - 1) + 0.5L));
  for (int y = 0; y < height; ++y) {
    const Rgb* above = work.RGBRow(y > 0 ? y - 1 : 0);
    const Rgb* row = work.RGBRow(y);
    const Rgb* below = work.RGBRow(y < height - 1 ? y + 1 : height - 1);
    for (int x = 0; x < width; ++x)
      columnSum[x] = {above[x].r + row[x].r + below[x].r, above[x].g + row[x].g + below[x].g,
                      above[x].b + row[x].b + below[x].b};
    Rgb* out = output.RGBRow(y);
    for (int x = 0; x < width; ++x) {
      const auto& left = columnSum[x > 0 ? x - 1 : 0];
      const auto& centre = columnSum[x];
      const auto& right = columnSum[x < width - 1 ? x + 1 : width - 1];
      // Truncated mean of the nine pixels; each three-row sum is at most 765, so the totals fit
      // easily in an int.
      const int nR = (left[0] + centre[0] + right[0]) / 9;
      const int nG = (left[1] + centre[1] + right[1]) / 9;
      const int nB = (left[2] + centre[2] + right[2]) / 9;
      const int ng = weights.Grey(nR, nG, nB);
      const Rgb p = row[x];
      const int g = weights.Grey(p.r, p.g, p.b);
      const int lo = low[g], hi = high[g];
      Rgb& o = out[x];
      // A grey whose range is one level, or a neighbourhood darker than that range, maps each
      // channel through low by its own value. A neighbourhood brighter than the range uses high.
      // Otherwise the smoothed mean is kept.
      if (lo == hi || ng < lo) {
        o = Rgb{static_cast<uint8_t>(low[p.b]), static_cast<uint8_t>(low[p.g]), static_cast<uint8_t>(low[p.r])};
      } else if (ng > hi) {
        o = Rgb{static_cast<uint8_t>(high[p.b]), static_cast<uint8_t>(high[p.g]), static_cast<uint8_t>(high[p.r])};
      } else {
        o = Rgb{static_cast<uint8_t>(nB), static_cast<uint8_t>(nG), static_cast<uint8_t>(nR)};
      }
    }
    if (proc.HasProgressHandler()) proc.Progress(static_cast<int>(Trunc((y + 1) * static_cast<long double>(step))));
  }
  // Copies width * 3 bytes per row, the Rgb24 pixels only, back into the work bitmap.
  for (int y = 0; y < height; ++y) std::memcpy(work.GetScanLine(y), output.GetScanLine(y), static_cast<size_t>(width) * 3);
  output.FreeImage();
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace mondoray
