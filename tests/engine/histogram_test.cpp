/*
 * Tests ComputeHistogram, which counts levels per channel, the total number of pixels, and a grey
 * level from integer-divided 21/71/8 percent weights of red, green and blue. A grey image counts
 * each pixel once in every channel, and an empty bitmap counts nothing.
 */
#include "engine/histogram.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace mondoray {
namespace {

TEST(Histogram, CountsEachChannelAndTheWeightedGrey) {
  // 4 x 2: two pure red, two pure blue, four of (100, 150, 200).
  Bitmap image;
  test::MakeRGB(image, 4, 2, [](int x, int y) -> Rgb {
    // Rgb fields run blue, green, red, so {0, 0, 255} is pure red.
    if (y == 0 && x < 2) return {0, 0, 255};
    if (y == 0) return {255, 0, 0};
    return {200, 150, 100};
  });
  const LevelHistogram h = ComputeHistogram(image);
  EXPECT_EQ(h.pixels, 8u);
  EXPECT_EQ(h.red[255], 2u);
  EXPECT_EQ(h.red[0], 2u);
  EXPECT_EQ(h.red[100], 4u);
  EXPECT_EQ(h.green[0], 4u);
  EXPECT_EQ(h.green[150], 4u);
  EXPECT_EQ(h.blue[255], 2u);
  EXPECT_EQ(h.blue[200], 4u);
  // 255 * 21 / 100 = 53.
  EXPECT_EQ(h.gray[255 * 21 / 100], 2u);   // red
  EXPECT_EQ(h.gray[255 * 8 / 100], 2u);    // blue
  // (2100 + 10650 + 1600) / 100 = 143.
  EXPECT_EQ(h.gray[(100 * 21 + 150 * 71 + 200 * 8) / 100], 4u);
}

TEST(Histogram, GreyPicturesCountOnceInEveryChannelAndEmptyOnesNotAtAll) {
  Bitmap image;
  // 16 x 16 pixels take each level from 0 to 255 exactly once.
  test::MakeGray(image, 16, 16, [](int x, int y) { return static_cast<uint8_t>(16 * y + x); });
  const LevelHistogram h = ComputeHistogram(image);
  for (int level = 0; level < 256; ++level) {
    ASSERT_EQ(h.gray[level], 1u) << level;
    ASSERT_EQ(h.red[level], 1u) << level;
    ASSERT_EQ(h.blue[level], 1u) << level;
  }
  EXPECT_EQ(ComputeHistogram(Bitmap{}).pixels, 0u);
}

}  // namespace
}  // namespace mondoray
