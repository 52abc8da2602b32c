/*
 * Checks the Wallis filter run in place through a Processor on bitmaps built by MakeRGB. Uniform
 * images may only drift towards mid-grey and must keep their hue. WallisWindowSide must give the
 * listed sides, and thresholding must leave only black and white. Wide windows must leave an
 * unchanged band at the edges, and progress reports must arrive in a fixed count and order. Each
 * test builds its image, runs WallisFilter, then reads the pixels back row by row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/errors.h"
#include "engine/processor.h"
#include "test_support.h"
#include "tonal/hsl.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

// A fixed, non-uniform pattern: each channel mixes x and y with different factors, so neighbouring
// pixels differ and local statistics vary across the image; (0, 0) gives (0, 0, 3).
Rgb Textured(int x, int y) {
  return Rgb{static_cast<uint8_t>((x * 37 + y * 11) % 256), static_cast<uint8_t>((x * 5 + y * 61) % 256),
              static_cast<uint8_t>((x * y * 7 + 3) % 256)};
}

// Runs WallisFilter with one fixed set of arguments, 2 and 2 for the first pair. Most tests share
// it, and only the thresholding flag varies between them.
void DialogWallis(Processor& proc, bool thresholding = false) { WallisFilter(proc, 2, 2, 50, 50, 50, 10, 50, thresholding); }

// The window's mean is the pixel's own lightness, so only the 10 % pull towards mid-grey remains:
// lightness c becomes 0.9 c + 0.05, and grey stays grey.
TEST(WallisFilter, UniformImageMovesTenPercentTowardsMidGrey) {
  struct Case {
    int width, height, grey;
  };
  // The sizes include a single pixel and a 3-pixel-wide strip, so the rule must hold even for
  // images far smaller than usual.
  for (const Case& c : {Case{30, 20, 0}, Case{30, 20, 60}, Case{30, 20, 128}, Case{30, 20, 255}, Case{1, 1, 200},
                        Case{3, 70, 10}}) {
    Bitmap image;
    MakeRGB(image, c.width, c.height, [&](int, int) {
      return Rgb{static_cast<uint8_t>(c.grey), static_cast<uint8_t>(c.grey), static_cast<uint8_t>(c.grey)};
    });
    Processor proc(image);
    DialogWallis(proc);
    // Worked case: grey 60 gives (0.9 * 60 / 255 + 0.05) * 255 = 66.75, so 67 passes within 0.51
    // but 66 fails; grey 0 expects 12.75.
    const double expected = (0.9 * c.grey / 255 + 0.05) * 255;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const Rgb p = image.RGBRow(y)[x];
        // A grey input must stay grey; channels drifting apart would mean the filter changed hue
        // or saturation.
        ASSERT_TRUE(p.r == p.g && p.g == p.b) << c.grey;
        ASSERT_NEAR(p.r, expected, 0.51) << c.grey << " at " << x << "," << y;
      }
  }
}

TEST(WallisFilter, UniformColourKeepsHueAndSaturation) {
  Bitmap image;
  const Rgb colour{30, 160, 220};
  MakeRGB(image, 25, 25, [&](int, int) { return colour; });
  Processor proc(image);
  DialogWallis(proc);
  // Pixel (12, 12) is the centre of the 25 x 25 image. Its lightness follows the same 0.9 l + 0.05
  // rule, while hue and saturation may only move by the rounding of byte channels.
  const Hsl before = RGBToHSL(colour), after = RGBToHSL(image.RGBRow(12)[12]);
  EXPECT_NEAR(after.h, before.h, 0.005);
  EXPECT_NEAR(after.s, before.s, 0.01);
  EXPECT_NEAR(after.l, 0.9 * before.l + 0.05, 0.003);
}

TEST(WallisFilter, WindowSides) {
  struct Case {
    int percent, width, height, side;
  };
  // 4000 x 3000 and 3000 x 4000 both give 60, so the side does not depend on which dimension is
  // the width. The 0 % and 100 % cases fix the ends of the percent range.
  for (const Case& c : {Case{2, 1000, 1000, 21}, Case{2, 1020, 5000, 21}, Case{2, 4000, 3000, 60},
                        Case{2, 3000, 4000, 60}, Case{2, 1521, 1600, 31}, Case{100, 10, 10, 39}, Case{0, 9000, 9000, 21}})
    EXPECT_EQ(WallisWindowSide(c.percent, c.width, c.height), c.side) << c.percent << "% of " << c.width << " x " << c.height;
}

TEST(WallisFilter, ThresholdingGivesPureBlackAndWhite) {
  Bitmap image;
  MakeRGB(image, 50, 40, Textured);
  Processor proc(image);
  DialogWallis(proc, true);
  int white = 0, black = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) {
      const Rgb p = image.RGBRow(y)[x];
      white += p == Rgb{255, 255, 255};
      black += p == Rgb{0, 0, 0};
    }
  // Every pixel must be exactly black or white, and both must occur in the textured image.
  EXPECT_EQ(white + black, 50 * 40);
  EXPECT_GT(white, 0);
  EXPECT_GT(black, 0);
}

// Windows wider than 31 pixels cannot reach a band along every side: 60 % of a 40 x 40 image is
// 41 pixels, so 6 rows and columns on each side are copies of the source, or white when thresholding.
TEST(WallisFilter, WideWindowsLeaveABandOfCopiesOnEverySide) {
  for (bool thresholding : {false, true}) {
    Bitmap image, before;
    MakeRGB(image, 40, 40, Textured);
    before.Assign(image);
    Processor proc(image);
    WallisFilter(proc, 60, 60, 50, 50, 50, 10, 50, thresholding);
    int changedInside = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        // With a 41-pixel window the band is 6 pixels deep, so it starts at 34 on the right and
        // bottom, leaving a 28 x 28 interior.
        const bool band = x < 6 || x >= 34 || y < 6 || y >= 34;
        const Rgb p = image.RGBRow(y)[x];
        if (band) {
          ASSERT_EQ(p, (thresholding ? Rgb{255, 255, 255} : before.RGBRow(y)[x])) << x << "," << y;
        } else {
          changedInside += !(p == before.RGBRow(y)[x]);
        }
      }
    // More than 392, half of the 784 inner pixels, must differ from the source, so the interior
    // really is filtered.
    EXPECT_GT(changedInside, 28 * 28 / 2) << thresholding;
  }
}

TEST(WallisFilter, ReportsOncePerGridRowAndRefusesWindowsBeyondTheImage) {
  Bitmap image;
  MakeRGB(image, 12, 10, Textured);
  Processor proc(image);
  std::vector<int> reports;
  proc.onProgress = [&](Processor&, int p) { reports.push_back(p); };
  DialogWallis(proc);
  // The 12 x 10 image must give 41 reports, starting at 1 and ending with a final 100.
  ASSERT_EQ(reports.size(), 10u + 30u + 1u);
  EXPECT_EQ(reports[0], 1);
  EXPECT_EQ(reports[39], 98);  // Trunc(39 / 40 * 100) + 1
  EXPECT_EQ(reports[40], 100);

  // A first argument of 101 asks for a window beyond the image, which must throw Error instead of
  // running.
  EXPECT_THROW(WallisFilter(proc, 101, 2, 50, 50, 50, 10, 50, false), Error);
}

}  // namespace
}  // namespace mondoray
