/*
 * Checks nearest-neighbour resampling (ResampleFilter::None) through ResampleBitmap. It covers
 * which source pixel each target column takes, that 1-bit and palette images keep their format,
 * pixel values and palette entries, and the progress values reported per row.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/resample.h"
#include "test_support.h"

namespace mondoray {
namespace {

TEST(NearestCopy, TruncatedExtendedProductsPickTheSourcePixels) {
  // The double 3/9 lies just below 1/3, so 3 * ratio and 6 * ratio truncate one below.
  Bitmap source;
  test::MakeGray(source, 3, 2, [](int x, int y) { return static_cast<uint8_t>(10 * (x + 1) + y); });
  Bitmap target;
  target.Allocate(9, 1, PixelFormat::Grey8);
  ResampleBitmap(source, target, ResampleFilter::None);
  std::vector<int> row(target.GetScanLine(0), target.GetScanLine(0) + 9);
  // With that truncation, columns 3 and 6 take the earlier source pixel. That gives four 10s,
  // three 20s and two 30s rather than three of each.
  EXPECT_EQ(row, (std::vector<int>{10, 10, 10, 10, 20, 20, 20, 30, 30}));
}

TEST(NearestCopy, KeepsEveryFormatWholePixels) {
  Bitmap bits;
  bits.Allocate(10, 1, PixelFormat::Bilevel);
  bits.Fill(0);
  for (int x : {1, 4, 9}) SetBit(bits.GetScanLine(0), x, true);
  Bitmap halfBits;
  halfBits.Allocate(5, 1, PixelFormat::Bilevel);
  ResampleBitmap(bits, halfBits, ResampleFilter::None);
  ASSERT_EQ(halfBits.Format(), PixelFormat::Bilevel);
  // Halving maps target x to source 2x, so of the set bits 1, 4 and 9 only bit 4 is read, at x ==
  // 2.
  for (int x = 0; x < 5; ++x) EXPECT_EQ(GetBit(halfBits.GetScanLine(0), x), x == 2) << x;

  Bitmap palette;
  palette.Allocate(4, 4, PixelFormat::Palette8);
  palette.SetPalette(3, Rgb{1, 2, 3});
  palette.Fill(3);
  Bitmap smaller;
  smaller.Allocate(2, 2, PixelFormat::Palette8);
  ResampleBitmap(palette, smaller, ResampleFilter::None);
  EXPECT_EQ(smaller.GetScanLine(1)[1], 3);
  EXPECT_EQ(smaller.GetPalette(3), (Rgb{1, 2, 3}));
}

TEST(NearestCopy, ReportsChangedPercentagesPerRow) {
  Bitmap source;
  test::MakeGray(source, 2, 2, [](int, int) { return 0; });
  Bitmap target;
  target.Allocate(2, 5, PixelFormat::Grey8);
  std::vector<int> reports;
  // There is one report per target row, five in all. The last is Trunc(400 / 5.5) = 72, so 100
  // never arrives.
  ResampleBitmap(source, target, ResampleFilter::None, [&](int p) { reports.push_back(p); });
  // Trunc(100 * j / 5.5) after row j.
  EXPECT_EQ(reports, (std::vector<int>{0, 18, 36, 54, 72}));
}

}  // namespace
}  // namespace mondoray
