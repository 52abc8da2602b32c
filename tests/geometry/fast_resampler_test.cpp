#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "geometry/resample.h"
#include "test_support.h"

namespace mondoray {
namespace {

TIEBitmap Gray(int width, int height, const std::vector<int>& values) {
  TIEBitmap image;
  test::MakeGray(image, width, height, [&](int x, int y) { return static_cast<uint8_t>(values[y * width + x]); });
  return image;
}

std::vector<int> Values(const TIEBitmap& image) {
  std::vector<int> values;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) values.push_back(image.GetScanLine(y)[x]);
  return values;
}

std::vector<int> Fast(const TIEBitmap& source, int width, int height, const ResampleProgress& progress = {}) {
  TIEBitmap target;
  target.Allocate(width, height, source.PixelFormat());
  ResampleBitmap(source, target, rfFastLinear, progress);
  return Values(target);
}

TEST(FastResampler, BoxesAndInterpolation) {
  struct Case {
    const char* what;
    TIEBitmap source;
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
  EXPECT_EQ(reports, (std::vector<int>{0, 15, 30, 46, 61, 76}));
}

TEST(FastResampler, ColourAndSixteenBitFollowTheSameRules) {
  TIEBitmap rgb;
  test::MakeRGB(rgb, 4, 1, [](int x, int) {
    const uint8_t v[] = {0, 100, 200, 255};
    return TRGB{v[x], uint8_t(255 - v[x]), 7};
  });
  TIEBitmap half;
  half.Allocate(2, 1, ie24RGB);
  ResampleBitmap(rgb, half, rfFastLinear);
  EXPECT_EQ(half.RGBRow(0)[0], (TRGB{100, 155, 7}));
  EXPECT_EQ(half.RGBRow(0)[1], (TRGB{200, 55, 7}));

  TIEBitmap wide;
  wide.Allocate(2, 1, ie16g);
  const uint16_t words[] = {1000, 3001};
  std::memcpy(wide.GetScanLine(0), words, sizeof words);
  TIEBitmap doubled;
  doubled.Allocate(4, 1, ie16g);
  ResampleBitmap(wide, doubled, rfFastLinear);
  uint16_t out[4];
  std::memcpy(out, doubled.GetScanLine(0), sizeof out);
  EXPECT_EQ(out[1], 2000);  // 1000 + 2001 * 65536 / 131072, truncated
  EXPECT_EQ(out[3], 3001);
}

}  // namespace
}  // namespace mondoray
