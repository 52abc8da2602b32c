/*
 * Tests GainOffsetStretch, which shifts and scales every channel of an image on its own so that
 * its lowest value becomes 0 and its highest reaches the top of the scale. Each test builds a
 * bitmap, wraps it in a Processor, runs the stretch in place and reads the pixels back through
 * RGBRow or the scan line. Rgb is built in blue, green, red member order throughout. The checks
 * cover the truncation of the double gain, extremes found anywhere in wide rows, flat channels,
 * 16-bit pixels and the progress reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/processor.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

TEST(GainOffsetStretchTest, StretchesEachChannelOnItsOwn) {
  // blue 10..19, green 0..255, red 100..101
  Bitmap image;
  // Pixel x gets blue 10+x, green x (255 at the end) and red alternating 100 and 101, so each
  // channel has its own offset and range.
  MakeRGB(image, 10, 1, [](int x, int) {
    return Rgb{static_cast<uint8_t>(10 + x), static_cast<uint8_t>(x == 9 ? 255 : x), static_cast<uint8_t>(100 + x % 2)};
  });
  Processor proc(image);
  GainOffsetStretch(proc);
  const Rgb* px = image.RGBRow(0);
  for (int x = 0; x < 10; ++x) {
    // Blue 10+x loses its offset 10 and is multiplied by the double 255.0/9; at x 9 that product
    // lies just under 255 and truncates to 254.
    EXPECT_EQ(px[x].b, static_cast<int>(x * static_cast<long double>(255.0 / 9))) << x;  // range 9: the top becomes 254
    EXPECT_EQ(px[x].g, x == 9 ? 255 : x) << x;                    // full range: unchanged
    // Red's range is 1, so its gain is 255: 100 maps to 0 and 101 to 255.
    EXPECT_EQ(px[x].r, x % 2 ? 255 : 0) << x;                     // range 1
  }
  EXPECT_EQ(px[9].b, 254);
}

TEST(GainOffsetStretchTest, FindsEachChannelsExtremesAnywhereInAWideRow) {
  // 37 pixels: two runs of 16 and a tail of 5. Each channel has its low (20) and high (220) at
  // its own place; every other value is 100. The range 200 stretches the high to 254 (the double
  // gain lies below 255 / 200); a missed extreme gives another range and other values.
  struct Case {
    int low, high;
  };
  // The low and high sit at the start and end, at the seams between the 16-pixel runs, in the
  // tail, and with the low after the high.
  for (const Case c : {Case{0, 36}, Case{15, 16}, Case{31, 32}, Case{36, 5}, Case{20, 21}}) {
    Bitmap image;
    // The low exists only in row 1 and the high only in row 0, so both extremes must be found
    // across rows as well as along them.
    MakeRGB(image, 37, 2, [&](int x, int y) {
      const auto value = [&](int shift) -> uint8_t {
        // The shift rotates each channel's pattern: for c.low 0, blue has its low at x 0, green at
        // x 36 and red at x 35.
        const int at = (x + shift) % 37;
        return y == 1 && at == c.low ? 20 : y == 0 && at == c.high ? 220 : 100;
      };
      return Rgb{value(0), value(1), value(2)};
    });
    Processor proc(image);
    GainOffsetStretch(proc);
    for (int shift = 0; shift < 3; ++shift) {
      const auto channel = [&](int x, int y) {
        // Undoes that rotation, so channel(c.low, 1) reads the pixel that held the 20 in that
        // channel.
        const Rgb p = image.RGBRow(y)[(x - shift + 37) % 37];
        return shift == 0 ? p.b : shift == 1 ? p.g : p.r;
      };
      EXPECT_EQ(channel(c.low, 1), 0) << c.low << " channel " << shift;
      EXPECT_EQ(channel(c.high, 0), 254) << c.high << " channel " << shift;
    }
  }
}

// Stretches a two-pixel grey image 0..d for every range d and collects the ranges whose top stops
// at 254 instead of 255.
TEST(GainOffsetStretchTest, TopOfTheRangeReaches255UnlessTheDoubleGainRoundsDown) {
  std::vector<int> below;
  for (int d = 1; d <= 255; ++d) {
    Bitmap image;
    MakeRGB(image, 2, 1, [&](int x, int) {
      const uint8_t v = static_cast<uint8_t>(x ? d : 0);
      return Rgb{v, v, v};
    });
    Processor proc(image);
    GainOffsetStretch(proc);
    const Rgb top = image.RGBRow(0)[1];
    EXPECT_TRUE(top.b == top.g && top.g == top.r);  // grey stays grey
    if (top.b != 255) below.push_back(d);
    EXPECT_GE(top.b, 254);
  }
  // Exactly 110 of the 255 ranges fall one short; 9, the blue range of the first test, is among
  // them.
  EXPECT_EQ(below.size(), 110u);
  for (int d : {9, 18, 19, 21, 25}) EXPECT_NE(std::find(below.begin(), below.end(), d), below.end()) << d;
}

// Blue is 7 and red 0 everywhere, so their range is 0; green runs 50..54, range 4, gain 63.75, so
// x+y of 3 gives 191.25, truncated to 191.
TEST(GainOffsetStretchTest, AChannelOfOneValueIsLeftAsItIs) {
  Bitmap image;
  MakeRGB(image, 4, 2, [](int x, int y) { return Rgb{7, static_cast<uint8_t>(50 + x + y), 0}; });
  Processor proc(image);
  EXPECT_NO_THROW(GainOffsetStretch(proc));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      const Rgb p = image.RGBRow(y)[x];
      EXPECT_EQ(p.b, 7);
      EXPECT_EQ(p.g, static_cast<int>((x + y) * 63.75));
      EXPECT_EQ(p.r, 0);
    }
  // An all-black image must come through unchanged and without throwing, although every channel
  // has range 0.
  Bitmap black, blackBefore;
  MakeRGB(black, 3, 3, [](int, int) { return Rgb{0, 0, 0}; });
  blackBefore.Assign(black);
  Processor blackProc(black);
  EXPECT_NO_THROW(GainOffsetStretch(blackProc));
  EXPECT_TRUE(test::SamePixels(black, blackBefore));
}

// In Rgb48 the expectations treat the first member as red: red runs 1000..2285, green already
// spans 0..65535 and so stays put, blue runs 5..6.
TEST(GainOffsetStretchTest, SixteenBitChannelsStretchToFullScale) {
  Bitmap image;
  image.Allocate(3, 1, PixelFormat::Rgb48);
  auto* px = reinterpret_cast<Rgb48*>(image.GetScanLine(0));
  px[0] = {1000, 0, 5};
  px[1] = {1642, 65535, 5};
  px[2] = {2285, 3, 6};
  Processor proc(image);
  GainOffsetStretch(proc);
  ASSERT_EQ(image.Format(), PixelFormat::Rgb48);
  EXPECT_EQ(px[0].r, 0);
  // 65535 / 1285 is exactly 51, so 1642 becomes (1642 − 1000) × 51 = 32742 with no rounding.
  EXPECT_EQ(px[1].r, 642 * 51);  // range 1285: gain 51
  EXPECT_EQ(px[2].r, 65535);
  EXPECT_EQ(px[1].g, 65535);
  EXPECT_EQ(px[2].g, 3);
  EXPECT_EQ(px[0].b, 0);
  EXPECT_EQ(px[2].b, 65535);
}

// Three rows give the shares 0, 100/3 truncated to 33, 200/3 truncated to 66, and 100.
TEST(GainOffsetStretchTest, ReportsTruncatedRowShares) {
  Bitmap image;
  MakeRGB(image, 2, 3, [](int x, int y) { return Rgb{static_cast<uint8_t>(x + y), 1, 2}; });
  Processor proc(image);
  std::vector<int> reports;
  proc.onProgress = [&](Processor&, int p) { reports.push_back(p); };
  GainOffsetStretch(proc);
  EXPECT_EQ(reports, (std::vector<int>{0, 33, 66, 100}));
}

}  // namespace
}  // namespace mondoray
