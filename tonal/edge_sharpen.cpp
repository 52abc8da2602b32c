/*
 * Sharpens an Rgb24 picture by pushing each pixel away from the mean of its neighbours, more
 * strongly where edges are near. EdgeSharpen builds an edge map of the working bitmap and blurs it
 * into a grey nearness map. SharpenByEdgeNearness then reads the source and that map row by row
 * into a separate output, which is copied back over the work bitmap.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/numeric.h"
#include "tonal/integer_gaussian.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

constexpr double kEdgeSmooth = 0.9;
constexpr int kEdgeWindow = 7;
constexpr double kEdgeBlurRadius = 4;
// Neighbours reach this many pixels each way; the mean takes the square's pixels outside the
// centre's row and column, 16 of them away from the border.
constexpr int kMeanReach = 2;

}  // namespace

void SharpenByEdgeNearness(const Bitmap& source, const Bitmap& nearness, int intensity, Bitmap& output,
                           const std::function<void(int)>& progress) {
  const int width = source.Width(), height = source.Height();
  // Factor by nearness byte, in tenths of the intensity: with intensity 30, byte 0 gives 3, byte
  // 128 gives Round(14.94)/10 = 1.5 and byte 255 gives 0.
  std::array<double, 256> factor{};
  for (int e = 0; e < 256; ++e)
    factor[e] = static_cast<double>(Round((255 - e) / 255.0L * intensity) / 10.0L);

  if (!output.Allocate(width, height, PixelFormat::Rgb24)) throw std::bad_alloc();
  // Per column, the channel sums of the rows around y, the centre row left out.
  std::vector<std::array<int, 3>> columnSum(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    const int top = std::max(0, y - kMeanReach), bottom = std::min(height - 1, y + kMeanReach);
    // The centre row always lies in [top, bottom] and is skipped, so this counts the rows summed:
    // 4 inside, 2 on the first row.
    const int rowsUsed = bottom - top;
    std::fill(columnSum.begin(), columnSum.end(), std::array<int, 3>{});
    for (int yy = top; yy <= bottom; ++yy) {
      if (yy == y) continue;
      const Rgb* row = source.RGBRow(yy);
      for (int x = 0; x < width; ++x) {
        columnSum[x][0] += row[x].r;
        columnSum[x][1] += row[x].g;
        columnSum[x][2] += row[x].b;
      }
    }
    const Rgb* row = source.RGBRow(y);
    const uint8_t* near = nearness.GetScanLine(y);
    Rgb* out = output.RGBRow(y);
    for (int x = 0; x < width; ++x) {
      const int left = std::max(0, x - kMeanReach), right = std::min(width - 1, x + kMeanReach);
      std::array<int, 3> sum{};
      for (int xx = left; xx <= right; ++xx) {
        if (xx == x) continue;
        for (int c = 0; c < 3; ++c) sum[c] += columnSum[xx][c];
      }
      // A one-pixel-wide or -high image has no neighbours: its sums, 0, stand undivided.
      const int divisor = rowsUsed * (right - left);
      if (divisor != 0)
        for (int c = 0; c < 3; ++c) sum[c] /= divisor;
      const long double f = factor[near[x]];
      // Moves the value away from the mean by f times their difference: value 100, mean 80 and f 3
      // give 160, clamped to 0..255.
      auto sharpen = [f](int value, int mean) { return ClampByte(Trunc((value - mean) * f + value)); };
      out[x] = Rgb{sharpen(row[x].b, sum[2]), sharpen(row[x].g, sum[1]), sharpen(row[x].r, sum[0])};
    }
    // At most (height - 1) / height of 100, so this never reports 100.
    if (progress) progress(static_cast<int>(Trunc(static_cast<long double>(y) / height * 100)));
  }
}

void EdgeSharpen(Processor& proc, int intensity, double rate) {
  char caption[64];
  std::snprintf(caption, sizeof caption, "EdgeSharpen %d, %.2f", intensity, rate);
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24}), caption);
  if (!frame) return;
  Bitmap& work = *frame->work;

  // Where edges are near, the blurred map is dark; far from them it is 255 and nothing changes.
  Bitmap nearness;
  EdgeMapOf(work, nearness, kEdgeWindow, rate, kEdgeSmooth, 0, true);
  nearness.SetPixelFormat(PixelFormat::Grey8);
  IntegerGaussianBlur(nearness, kEdgeBlurRadius);

  Bitmap output;
  std::function<void(int)> progress;
  if (proc.HasProgressHandler()) progress = [&proc](int percent) { proc.Progress(percent); };
  // Results go to a separate bitmap because each pixel's mean must read unsharpened neighbours;
  // they are copied back row by row below.
  SharpenByEdgeNearness(work, nearness, intensity, output, progress);
  for (int y = 0; y < work.Height(); ++y)
    std::memcpy(work.GetScanLine(y), output.GetScanLine(y), static_cast<size_t>(work.Width()) * 3);
  output.FreeImage();
  nearness.FreeImage();
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace mondoray
