/*
 * Tests GreyWorldBalance, which scales each colour channel so that its mean over values above zero
 * matches the largest such mean, saturating at 255. Each test builds a small image, runs the
 * balance in place and reads pixels back through Balanced. The checks cover the scaling,
 * saturation, truncation, unchanged greys, and channels or images with no values above zero.
 */
#include <gtest/gtest.h>

#include "engine/processor.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

Rgb Balanced(const Bitmap& image, int x, int y = 0) { return image.RGBRow(y)[x]; }

TEST(GreyWorldBalanceTest, ScalesTheChannelsToTheLargestMean) {
  // Means 100 (blue), 50 (green), 25 (red): coefficients 1, 2, 4.
  Bitmap image;
  // Pixel 0 is all zero and does not count, so the means come from pixel 1 alone rather than being
  // halved.
  MakeRGB(image, 2, 1, [](int x, int) { return x ? Rgb{100, 50, 25} : Rgb{0, 0, 0}; });
  Processor proc(image);
  GreyWorldBalance(proc);
  EXPECT_EQ(Balanced(image, 1), (Rgb{100, 100, 100}));
  EXPECT_EQ(Balanced(image, 0), (Rgb{0, 0, 0}));  // zeros neither count nor change
}

TEST(GreyWorldBalanceTest, ScaledChannelsSaturateAndGreyIsUnchanged) {
  // blue mean 150, green mean 100: green is scaled by 1.5 and reaches 255 from 170 up.
  Bitmap image;
  MakeRGB(image, 4, 1, [](int x, int) {
    // Green averages (169+170+31+30)/4 = 100 against the 150 of blue and red.
    const uint8_t g[] = {169, 170, 31, 30};
    return Rgb{150, g[x], 150};
  });
  Processor proc(image);
  GreyWorldBalance(proc);
  // 169 × 1.5 = 253.5 comes out as 253, so the scaled value is truncated rather than rounded.
  EXPECT_EQ(Balanced(image, 0).g, 253);
  EXPECT_EQ(Balanced(image, 1).g, 255);
  EXPECT_EQ(Balanced(image, 3).g, 45);
  EXPECT_EQ(Balanced(image, 0).b, 150);

  Bitmap grey, before;
  MakeRGB(grey, 16, 16, [](int x, int y) {
    const uint8_t v = static_cast<uint8_t>(x * 16 + y);
    return Rgb{v, v, v};
  });
  before.Assign(grey);
  Processor greyProc(grey);
  GreyWorldBalance(greyProc);
  EXPECT_TRUE(test::SamePixels(grey, before));
}

TEST(GreyWorldBalanceTest, AChannelWithoutValuesAboveZeroKeepsCoefficientOne) {
  Bitmap image;
  // Blue is 0 in both pixels, so it keeps coefficient 1 and stays 0, and it plays no part in the
  // largest mean.
  MakeRGB(image, 2, 1, [](int x, int) { return x ? Rgb{0, 100, 50} : Rgb{0, 60, 30}; });
  Processor proc(image);
  EXPECT_NO_THROW(GreyWorldBalance(proc));
  EXPECT_EQ(Balanced(image, 1), (Rgb{0, 100, 100}));  // means 80 and 40: red doubled
  EXPECT_EQ(Balanced(image, 0), (Rgb{0, 60, 60}));

  // An all-black image has no values above zero in any channel and must come through unchanged and
  // without throwing.
  Bitmap black, before;
  MakeRGB(black, 3, 2, [](int, int) { return Rgb{0, 0, 0}; });
  before.Assign(black);
  Processor blackProc(black);
  EXPECT_NO_THROW(GreyWorldBalance(blackProc));
  EXPECT_TRUE(test::SamePixels(black, before));
}

}  // namespace
}  // namespace mondoray
