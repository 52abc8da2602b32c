#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "geometry/resample.h"
#include "test_support.h"

namespace mondoray {
namespace {

Bitmap Resampled(const Bitmap& source, int width, int height, ResampleFilter filter) {
  Bitmap target;
  target.Allocate(width, height, source.Format());
  ResampleBitmap(source, target, filter);
  return target;
}

TEST(AreaResampler, ReducingGivesTheExactAreaMeanWithEitherFilter) {
  // 3 x 3 -> 2 x 2: each target pixel covers one whole source pixel, two halves and a quarter;
  // with p(x, y) = 90x + 30y, target (0, 0) is (0 + 0.5 * 90 + 0.5 * 30 + 0.25 * 120) / 2.25 = 40.
  Bitmap source;
  test::MakeGray(source, 3, 3, [](int x, int y) { return static_cast<uint8_t>(90 * x + 30 * y); });
  for (ResampleFilter f : {ResampleFilter::Bilinear, ResampleFilter::Bicubic}) {
    const Bitmap target = Resampled(source, 2, 2, f);
    EXPECT_EQ(target.GetScanLine(0)[0], 40) << EnumIndex(f);
    EXPECT_EQ(target.GetScanLine(0)[1], 160) << EnumIndex(f);
    EXPECT_EQ(target.GetScanLine(1)[0], 80) << EnumIndex(f);
    EXPECT_EQ(target.GetScanLine(1)[1], 200) << EnumIndex(f);
  }

  std::mt19937 random(3);
  Bitmap noise;
  test::MakeRGB(noise, 37, 29, [&](int, int) { return Rgb{uint8_t(random()), uint8_t(random()), uint8_t(random())}; });
  EXPECT_TRUE(test::SamePixels(Resampled(noise, 10, 7, ResampleFilter::Bilinear), Resampled(noise, 10, 7, ResampleFilter::Bicubic)));
  EXPECT_TRUE(test::SamePixels(Resampled(noise, 37, 13, ResampleFilter::Bilinear), Resampled(noise, 37, 13, ResampleFilter::Bicubic)));
}

TEST(AreaResampler, EnlargingInterpolatesAtEachPieceEnd) {
  // Doubling 2 -> 4 columns: the pieces end at 0.5, 1, 1.5, 2, so the samples are the mean of
  // the two pixels, the second pixel, then the second pixel against its own edge copy.
  Bitmap source;
  test::MakeGray(source, 2, 1, [](int x, int) { return static_cast<uint8_t>(x ? 200 : 100); });
  const Bitmap target = Resampled(source, 4, 1, ResampleFilter::Bilinear);
  EXPECT_EQ(target.GetScanLine(0)[0], 150);
  EXPECT_EQ(target.GetScanLine(0)[1], 200);
  EXPECT_EQ(target.GetScanLine(0)[2], 200);
  EXPECT_EQ(target.GetScanLine(0)[3], 200);
}

TEST(AreaResampler, BicubicEdgeStaysWithinRange) {
  // Cubic convolution overshoots a hard edge; clamping each cubic keeps every row monotonic.
  Bitmap edge;
  test::MakeGray(edge, 6, 3, [](int x, int) { return static_cast<uint8_t>(x < 3 ? 0 : 255); });
  const Bitmap target = Resampled(edge, 23, 9, ResampleFilter::Bicubic);
  for (int y = 0; y < target.Height(); ++y) {
    const uint8_t* row = target.GetScanLine(y);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[22], 255);
    for (int x = 1; x < target.Width(); ++x) EXPECT_LE(row[x - 1], row[x]) << "row " << y << " column " << x;
  }
}

TEST(AreaResampler, BilinearTakesTheColourOfTheLastMoreOpaqueNeighbour) {
  // Neighbours in the order top-left, top-right, bottom-left, bottom-right with alpha 200, 100,
  // 50, 50: the last one above the lowest alpha is top-right, so its colour fills the samples.
  Bitmap image;
  const Rgb colours[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {90, 90, 90}}};
  test::MakeRGB(image, 2, 2, [&](int x, int y) { return colours[y][x]; });
  const uint8_t alpha[2][2] = {{200, 100}, {50, 50}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) image.AlphaChannel().GetScanLine(y)[x] = alpha[y][x];
  image.AlphaChannel().SetFull(false);

  const Bitmap target = Resampled(image, 4, 4, ResampleFilter::Bilinear);
  EXPECT_EQ(target.RGBRow(0)[0], colours[0][1]);
  // The bottom-right corner's neighbours are all the same pixel: no substitution.
  EXPECT_EQ(target.RGBRow(3)[3], colours[1][1]);
  // Bicubic ignores alpha: the top-left sample mixes all four.
  EXPECT_NE(Resampled(image, 4, 4, ResampleFilter::Bicubic).RGBRow(0)[0], colours[0][1]);
  // The alpha channel itself is resampled as one grey channel: the mean of 200, 100, 50, 50.
  ASSERT_TRUE(target.HasAlphaChannel());
  EXPECT_EQ(target.AlphaChannelIfAny()->GetScanLine(0)[0], 100);
}

}  // namespace
}  // namespace mondoray
