/*
 * Tests WallisFilter on TIEBitmap images through a TImageProc, comparing the pixels afterwards
 * with worked expectations. Uniform grey and colour images may move only 10 % towards mid-grey.
 * WallisWindowSide must match a table of sides. Thresholding must yield pure black and white, and
 * wide windows must leave a border band of copies. OnProgress must receive an exact sequence of
 * reports, and windows beyond the image must throw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/errors.h"
#include "engine/image_proc.h"
#include "test_support.h"
#include "tonal/hsl.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

// Deterministic texture whose three channels mix x and y differently, so windows see varied means
// and spreads; pixel (0, 0) is (0, 0, 3).
TRGB Textured(int x, int y) {
  return TRGB{static_cast<uint8_t>((x * 37 + y * 11) % 256), static_cast<uint8_t>((x * 5 + y * 61) % 256),
              static_cast<uint8_t>((x * y * 7 + 3) % 256)};
}

// Fixed WallisFilter arguments, with 2 and 2 as the first pair, which most tests reuse; only
// thresholding is passed through.
void DialogWallis(TImageProc& proc, bool thresholding = false) { WallisFilter(proc, 2, 2, 50, 50, 50, 10, 50, thresholding); }

// The window's mean is the pixel's own lightness, so only the 10 % pull towards mid-grey remains:
// lightness c becomes 0.9 c + 0.05, and grey stays grey.
TEST(WallisFilter, UniformImageMovesTenPercentTowardsMidGrey) {
  struct Case {
    int width, height, grey;
  };
  // A 1 x 1 image and a 3 x 70 strip are included, so the expected lightness must hold even when
  // the image is tiny.
  for (const Case& c : {Case{30, 20, 0}, Case{30, 20, 60}, Case{30, 20, 128}, Case{30, 20, 255}, Case{1, 1, 200},
                        Case{3, 70, 10}}) {
    TIEBitmap image;
    MakeRGB(image, c.width, c.height, [&](int, int) {
      return TRGB{static_cast<uint8_t>(c.grey), static_cast<uint8_t>(c.grey), static_cast<uint8_t>(c.grey)};
    });
    TImageProc proc(image);
    DialogWallis(proc);
    // Example: grey 60 expects (0.2353 * 0.9... ) no — 0.9 * 60 / 255 + 0.05 = 0.2618, times 255
    // gives 66.75, so only 67 lies within 0.51; grey 255 expects 242.25.
    const double expected = (0.9 * c.grey / 255 + 0.05) * 255;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const TRGB p = image.RGBRow(y)[x];
        // Equal channels confirm that a grey stays neutral after the filter.
        ASSERT_TRUE(p.r == p.g && p.g == p.b) << c.grey;
        ASSERT_NEAR(p.r, expected, 0.51) << c.grey << " at " << x << "," << y;
      }
  }
}

TEST(WallisFilter, UniformColourKeepsHueAndSaturation) {
  TIEBitmap image;
  const TRGB colour{30, 160, 220};
  MakeRGB(image, 25, 25, [&](int, int) { return colour; });
  TImageProc proc(image);
  DialogWallis(proc);
  // The centre pixel of the 25 x 25 image is compared: hue and saturation within rounding,
  // lightness moved by the 0.9 l + 0.05 rule.
  const THSL before = RGBToHSL(colour), after = RGBToHSL(image.RGBRow(12)[12]);
  EXPECT_NEAR(after.h, before.h, 0.005);
  EXPECT_NEAR(after.s, before.s, 0.01);
  EXPECT_NEAR(after.l, 0.9 * before.l + 0.05, 0.003);
}

TEST(WallisFilter, WindowSides) {
  struct Case {
    int percent, width, height, side;
  };
  // Swapping width and height (4000 x 3000 against 3000 x 4000) must give the same side, 60;
  // percents 0 and 100 cover the ends.
  for (const Case& c : {Case{2, 1000, 1000, 21}, Case{2, 1020, 5000, 21}, Case{2, 4000, 3000, 60},
                        Case{2, 3000, 4000, 60}, Case{2, 1521, 1600, 31}, Case{100, 10, 10, 39}, Case{0, 9000, 9000, 21}})
    EXPECT_EQ(WallisWindowSide(c.percent, c.width, c.height), c.side) << c.percent << "% of " << c.width << " x " << c.height;
}

TEST(WallisFilter, ThresholdingGivesPureBlackAndWhite) {
  TIEBitmap image;
  MakeRGB(image, 50, 40, Textured);
  TImageProc proc(image);
  DialogWallis(proc, true);
  int white = 0, black = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      const TRGB p = image.RGBRow(y)[x];
      white += p == TRGB{255, 255, 255};
      black += p == TRGB{0, 0, 0};
    }
  // Black plus white must account for all 2000 pixels, and each colour must appear at least once.
  EXPECT_EQ(white + black, 50 * 40);
  EXPECT_GT(white, 0);
  EXPECT_GT(black, 0);
}

// Windows wider than 31 pixels cannot reach a band along every side: 60 % of a 40 x 40 image is
// 41 pixels, so 6 rows and columns on each side are copies of the source, or white when thresholding.
TEST(WallisFilter, WideWindowsLeaveABandOfCopiesOnEverySide) {
  for (bool thresholding : {false, true}) {
    TIEBitmap image, before;
    MakeRGB(image, 40, 40, Textured);
    before.Assign(image);
    TImageProc proc(image);
    WallisFilter(proc, 60, 60, 50, 50, 50, 10, 50, thresholding);
    int changedInside = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        // A 41-pixel window leaves 6 pixels on each side, so the band covers x or y below 6 or
        // from 34 up; the interior is 28 x 28.
        const bool band = x < 6 || x >= 34 || y < 6 || y >= 34;
        const TRGB p = image.RGBRow(y)[x];
        if (band) {
          ASSERT_EQ(p, (thresholding ? TRGB{255, 255, 255} : before.RGBRow(y)[x])) << x << "," << y;
        } else {
          changedInside += !(p == before.RGBRow(y)[x]);
        }
      }
    // More than half of the 784 interior pixels, at least 393, must have changed.
    EXPECT_GT(changedInside, 28 * 28 / 2) << thresholding;
  }
}

TEST(WallisFilter, ReportsOncePerGridRowAndRefusesWindowsBeyondTheImage) {
  TIEBitmap image;
  MakeRGB(image, 12, 10, Textured);
  TImageProc proc(image);
  std::vector<int> reports;
  proc.OnProgress = [&](TImageProc&, int p) { reports.push_back(p); };
  DialogWallis(proc);
  // 41 reports are expected for the 12 x 10 image: the first is 1 and the last is 100.
  ASSERT_EQ(reports.size(), 10u + 30u + 1u);
  EXPECT_EQ(reports[0], 1);
  EXPECT_EQ(reports[39], 98);  // Trunc(39 / 40 * 100) + 1
  EXPECT_EQ(reports[40], 100);

  // 101 requests a window beyond the image, so WallisFilter must throw Error.
  EXPECT_THROW(WallisFilter(proc, 101, 2, 50, 50, 50, 10, 50, false), Error);
}

}  // namespace
}  // namespace mondoray
