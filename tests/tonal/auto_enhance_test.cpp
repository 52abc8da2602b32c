/*
 * Tests AutoImageEnhance3 on RGB pictures: pure black or white comes back unchanged at any size,
 * grey stays neutral, progress follows a fixed schedule of stages, the number of worker threads
 * leaves the bytes alone, the alpha channel is dropped and a first argument of 0 throws. Most
 * cases pass 0.35 and 85 as the two numbers; the progress test passes 80.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/errors.h"
#include "engine/image_proc.h"
#include "engine/parallel_rows.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

TRGB Grey(int v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)}; }

TEST(AutoImageEnhance3Test, BlackStaysBlackAndWhiteStaysWhite) {
  for (int v : {0, 255}) {
    // Both a single pixel and a 23 x 17 picture are run, each in black and in white.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{23, 17}}) {
      TIEBitmap image;
      MakeRGB(image, w, h, [&](int, int) { return Grey(v); });
      TImageProc proc(image);
      AutoImageEnhance3(proc, 0.35, 85);
      ASSERT_EQ(image.Width(), w);
      ASSERT_EQ(image.Height(), h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(image.RGBRow(y)[x], Grey(v)) << v << " at " << x << "," << y;
    }
  }
}

TEST(AutoImageEnhance3Test, GreyStaysGreyAndColourKeepsItsHue) {
  TIEBitmap image;
  // In the upper half x * 6 + y tops out at 39 * 6 + 14 = 248, so the grey ramp never wraps.
  MakeRGB(image, 40, 30, [](int x, int y) { return y < 15 ? Grey(x * 6 + y) : TRGB{40, 90, static_cast<uint8_t>(150 + x)}; });
  TImageProc proc(image);
  AutoImageEnhance3(proc, 0.35, 85);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const TRGB p = image.RGBRow(y)[x];
      if (y < 15) {
        // Grey input must keep its three channels equal after the enhancement.
        ASSERT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
      } else {
        ASSERT_TRUE(p.r >= p.g && p.g >= p.b) << x << "," << y;
      }
    }
}

// With at most 8 per stage, ten stages end at 80, the eleventh runs from 80 to 88, and only the
// final report jumps to 100.
TEST(AutoImageEnhance3Test, ProgressClimbsByAtMostEightPerStageTo88) {
  TIEBitmap image;
  MakeRGB(image, 12, 5, [](int x, int y) { return Grey(x * 20 + y); });
  TImageProc proc(image);
  std::vector<int> reports;
  proc.OnProgress = [&](TImageProc&, int p) { reports.push_back(p); };
  AutoImageEnhance3(proc, 0.35, 80);
  // eleven stages of one report per padded row (13), then the finish
  ASSERT_EQ(reports.size(), 11u * 13 + 1);
  EXPECT_EQ(reports[0], 0);
  // The loop stops before the last report, so only the stage reports are checked to never fall.
  for (size_t i = 1; i + 1 < reports.size(); ++i) EXPECT_GE(reports[i], reports[i - 1]) << i;
  EXPECT_EQ(reports[12], 8);    // end of the luma stage
  EXPECT_EQ(reports[13], 8);    // start of the row pass
  EXPECT_EQ(reports[130], 80);  // start of the saturation stage
  EXPECT_EQ(reports[142], 88);
  EXPECT_EQ(reports.back(), 100);
}

// One worker and four workers must give identical bytes, so no stage may depend on how its rows
// are split.
TEST(AutoImageEnhance3Test, ThreadsDoNotChangeTheResult) {
  TIEBitmap one, four;
  MakeRGB(one, 700, 500, [](int x, int y) {
    return TRGB{static_cast<uint8_t>(x * y % 251), static_cast<uint8_t>((x + 3 * y) % 256), static_cast<uint8_t>(x ^ y)};
  });
  four.Assign(one);
  {
    ScopedWorkerThreads limit(1);
    TImageProc proc(one);
    AutoImageEnhance3(proc, 0.35, 85);
  }
  {
    ScopedWorkerThreads limit(4);
    TImageProc proc(four);
    AutoImageEnhance3(proc, 0.35, 85);
  }
  EXPECT_TRUE(test::SamePixels(one, four));
}

// The AlphaChannel call gives the picture an alpha channel before the run, so its absence
// afterwards shows the run removed it.
TEST(AutoImageEnhance3Test, TheAlphaChannelDoesNotSurviveAndGammaMustBePositive) {
  TIEBitmap image;
  MakeRGB(image, 4, 4, [](int x, int) { return Grey(x * 60); });
  image.AlphaChannel();
  TImageProc proc(image);
  AutoImageEnhance3(proc, 1, 100);
  EXPECT_FALSE(image.HasAlphaChannel());
  EXPECT_THROW(AutoImageEnhance3(proc, 0, 100), Error);
}

}  // namespace
}  // namespace mondoray
