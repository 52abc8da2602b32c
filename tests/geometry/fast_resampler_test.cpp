/*
 * Pins the exact integer results of the FastLinear filter. Reductions average a box of source
 * pixels. Enlargements step between neighbours by a fixed-point fraction truncated toward the
 * first pixel. Progress is reported over source rows, then target rows. Gray builds a grey image
 * from a row-major list, Values reads one back, and Fast resamples through ResampleBitmap.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry/resample.h"
#include "test_support.h"

namespace mondoray {
namespace {

Bitmap Gray(int width, int height, const std::vector<int>& values) {
  Bitmap image;
  // The list is row-major: index y * width + x.
  test::MakeGray(image, width, height, [&](int x, int y) { return static_cast<uint8_t>(values[y * width + x]); });
  return image;
}

std::vector<int> Values(const Bitmap& image) {
  std::vector<int> values;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) values.push_back(image.GetScanLine(y)[x]);
  return values;
}

std::vector<int> Fast(const Bitmap& source, int width, int height, const ResampleProgress& progress = {}) {
  Bitmap target;
  target.Allocate(width, height, source.Format());
  ResampleBitmap(source, target, ResampleFilter::FastLinear, progress);
  return Values(target);
}

TEST(FastResampler, BoxesAndInterpolation) {
  struct Case {
    const char* what;
    Bitmap source;
    int width, height;
    std::vector<int> expected;
  };
  const Case cases[] = {
      // Column 0 takes 0 .. 2 (the first of the next box included), column 1 only 2.
      {"halving", Gray(4, 1, {0, 100, 200, 255}), 2, 1, {100, 200}},
      // Width kept: each column averaged with its right neighbour, the last one alone.
      {"height only", Gray(4, 2, {0, 100, 200, 255, 0, 100, 200, 255}), 4, 1, {50, 150, 227, 255}},
      // Fraction 65536 of 131072, truncated toward the first pixel in either direction.
      {"doubling up", Gray(2, 1, {10, 21}), 4, 1, {10, 15, 21, 21}},
      {"doubling down", Gray(2, 1, {21, 10}), 4, 1, {21, 16, 10, 10}},
      {"doubling rows", Gray(1, 2, {10, 21}), 1, 4, {10, 15, 21, 21}},
  };
  // "height only" averages rows to 50, 150 and floor(227.5) = 227. "doubling up" gives 10 + 5.5,
  // truncated to 15, and "doubling down" gives 21 - 5.5, truncated toward 21 to 16.
  for (const Case& c : cases) EXPECT_EQ(Fast(c.source, c.width, c.height), c.expected) << c.what;

  // 20 -> 12 columns: 9 / 0.6 falls just below 15 in extended precision, so column 9 averages
  // source columns 14 .. 16 (150) rather than 15 .. 16 (155).
  std::vector<int> ramp;
  for (int x = 0; x < 20; ++x) ramp.push_back(10 * x);
  EXPECT_EQ(Fast(Gray(20, 1, ramp), 12, 1)[9], 150);
}

TEST(FastResampler, ProgressCountsSourceRowsThenTargetRows) {
  std::vector<int> reports;
  Fast(Gray(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}), 2, 4, [&](int p) { reports.push_back(p); });
  // The six values equal 100 * i / 6.5 truncated for i from 0 to 5: one report per row over 2
  // source and 4 target rows, none reaching 100.
  EXPECT_EQ(reports, (std::vector<int>{0, 15, 30, 46, 61, 76}));
}

TEST(FastResampler, ColourAndSixteenBitFollowTheSameRules) {
  Bitmap rgb;
  test::MakeRGB(rgb, 4, 1, [](int x, int) {
    const uint8_t v[] = {0, 100, 200, 255};
    return Rgb{v[x], uint8_t(255 - v[x]), 7};
  });
  Bitmap half;
  half.Allocate(2, 1, PixelFormat::Rgb24);
  ResampleBitmap(rgb, half, ResampleFilter::FastLinear);
  // Each channel follows the grey halving rule on its own: red 0, 100, 200 gives 100, green 255,
  // 155, 55 gives 155, and blue stays 7.
  EXPECT_EQ(half.RGBRow(0)[0], (Rgb{100, 155, 7}));
  EXPECT_EQ(half.RGBRow(0)[1], (Rgb{200, 55, 7}));

  Bitmap wide;
  wide.Allocate(2, 1, PixelFormat::Grey16);
  const uint16_t words[] = {1000, 3001};
  std::memcpy(wide.GetScanLine(0), words, sizeof words);
  Bitmap doubled;
  doubled.Allocate(4, 1, PixelFormat::Grey16);
  ResampleBitmap(wide, doubled, ResampleFilter::FastLinear);
  uint16_t out[4];
  std::memcpy(out, doubled.GetScanLine(0), sizeof out);
  EXPECT_EQ(out[1], 2000);  // 1000 + 2001 * 65536 / 131072, truncated
  // The last target pixel copies the last source pixel, as in the grey doubling cases.
  EXPECT_EQ(out[3], 3001);
}

}  // namespace
}  // namespace mondoray
