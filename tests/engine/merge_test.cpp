/*
 * Tests MergeWithOpacity. It blends the processed image with a source image at a percentage
 * opacity and scales a source of another size by nearest neighbour. It also converts the image to
 * Rgb24 and reports progress per row, then a finish.
 */
#include "engine/merge.h"

#include <gtest/gtest.h>

#include "engine/numeric.h"
#include "test_support.h"

namespace mondoray {
namespace {

// Merges one grey pixel against another and returns its green channel.
uint8_t MergeOne(uint8_t filtered, uint8_t before, int opacityPercent) {
  Bitmap image, source;
  test::MakeRGB(image, 1, 1, [&](int, int) { return Rgb{filtered, filtered, filtered}; });
  test::MakeRGB(source, 1, 1, [&](int, int) { return Rgb{before, before, before}; });
  Processor proc(image);
  MergeWithOpacity(proc, source, opacityPercent);
  return image.RGBRow(0)[0].g;
}

TEST(Merge, BlendsFilteredAndBeforeAtTheOpacity) {
  // The opacity weighs the filtered value and the rest weighs the source: 100 * 0.1 + 200 * 0.9 =
  // 190.
  EXPECT_EQ(MergeOne(100, 200, 10), 190);
  EXPECT_EQ(MergeOne(101, 100, 20), 100);  // Round(100.2)
  EXPECT_EQ(MergeOne(37, 250, 100), 37);
  EXPECT_EQ(MergeOne(1, 0, 50), 0);  // 0.5 ties to even
  EXPECT_EQ(MergeOne(3, 0, 50), 2);  // 1.5 ties to even
}

TEST(Merge, EveryPairOfValuesBlendsAsRoundedExtendedSum) {
  // Rows of 256 pixels (768 bytes) take the wide path and its tail alike.
  for (int opacityPercent : {0, 20, 37, 50, 100}) {
    Bitmap image, source;
    test::MakeRGB(image, 256, 256, [](int x, int) { return Rgb{uint8_t(x), uint8_t(x), uint8_t(x)}; });
    test::MakeRGB(source, 256, 256, [](int, int y) { return Rgb{uint8_t(y), uint8_t(y), uint8_t(y)}; });
    Processor proc(image);
    MergeWithOpacity(proc, source, opacityPercent);
    const long double e = opacityPercent / 100.0, f = (100 - opacityPercent) / 100.0;
    int wrong = 0;
    for (int s = 0; s < 256; ++s)
      for (int c = 0; c < 256; ++c) {
        // Column c holds the filtered value and row s the source value, so every pair from 0 to
        // 255 is compared with the rounded, clamped long double sum.
        wrong += image.RGBRow(s)[c].r != ClampByte(Round(c * e + s * f));
      }
    EXPECT_EQ(wrong, 0) << "opacity " << opacityPercent;
  }
}

TEST(Merge, ScalesASourceOfAnotherSizeByNearestNeighbour) {
  Bitmap image, source;
  test::MakeRGB(image, 4, 2, [](int, int) { return Rgb{0, 0, 0}; });
  // The 2 x 1 source is stretched to 4 x 2: columns 0 and 1 take source column 0. At opacity 0 the
  // result is the source exactly.
  test::MakeRGB(source, 2, 1, [](int x, int) { return Rgb{uint8_t(x ? 200 : 100), 0, 0}; });
  Processor proc(image);
  MergeWithOpacity(proc, source, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image.RGBRow(y)[x].b, x < 2 ? 100 : 200) << x << "," << y;
}

TEST(Merge, ConvertsTheImageTo24BitAndReportsProgress) {
  Bitmap image, source;
  // The grey image becomes Rgb24 before blending, and 10 against 30 at 50 percent gives 20.
  test::MakeGray(image, 3, 4, [](int, int) { return uint8_t(10); });
  test::MakeRGB(source, 3, 4, [](int, int) { return Rgb{30, 30, 30}; });
  Processor proc(image);
  std::vector<int> reports;
  int finished = 0;
  proc.onProgress = [&](Processor&, int p) { reports.push_back(p); };
  proc.onFinishWork = [&](Processor&) { ++finished; };
  MergeWithOpacity(proc, source, 50);
  EXPECT_EQ(image.Format(), PixelFormat::Rgb24);
  EXPECT_EQ(image.RGBRow(3)[2], (Rgb{20, 20, 20}));
  // Trunc((row + 1) * (100 / (3 + 0.5))) per row, then 100 from FinishWork.
  EXPECT_EQ(reports, (std::vector<int>{28, 57, 85, 114, 100}));
  // The finish callback runs exactly once, after the per-row reports.
  EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace mondoray
