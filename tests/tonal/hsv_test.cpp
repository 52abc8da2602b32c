/*
 * Checks the integer HSV conversion against hand-worked values. It shows that the round trip
 * through HSV is exact for greys and primaries but can drift by a step for other colours.
 */
#include "tonal/hsv.h"

#include <gtest/gtest.h>

namespace mondoray {
namespace {

TEST(HsvTest, ConversionsFollowTheIntegerModel) {
  struct Case {
    // Worked example: for 200,100,50 the range is 150, saturation is 150*255/200 = 191 truncated
    // and hue is 50*60/150 = 20. For 255,0,128, -128*60/255 truncates to -30, and adding 360 gives
    // 330.
    int r, g, b, h, s, v;
  } cases[] = {
      {200, 100, 50, 20, 191, 200}, {0, 0, 0, 0, 0, 0},       {90, 90, 90, 0, 0, 90},
      {255, 0, 0, 0, 255, 255},     {0, 255, 0, 120, 255, 255}, {0, 0, 255, 240, 255, 255},
      {255, 0, 1, 0, 255, 255},  // (0 - 1) * 60 div 255 truncates to 0
      {255, 0, 128, 330, 255, 255},
  };
  for (const Case& c : cases) {
    const Hsv hsv = RGBToHSV(c.r, c.g, c.b);
    EXPECT_EQ(hsv.h, c.h) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(hsv.s, c.s) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(hsv.v, c.v) << c.r << "," << c.g << "," << c.b;
  }
}

TEST(HsvTest, RoundTripIsExactForGreyAndPrimariesButNotForEveryColour) {
  const auto roundTrip = [](int r, int g, int b) {
    const Hsv hsv = RGBToHSV(r, g, b);
    return HSVToRGB(hsv.h, hsv.s, hsv.v);
  };
  // Rgb lists blue first, so this is red 200, green 101, blue 51: the green channel comes back one
  // higher than it went in.
  EXPECT_EQ(roundTrip(200, 100, 50), (Rgb{51, 101, 200}));
  EXPECT_EQ(roundTrip(77, 77, 77), (Rgb{77, 77, 77}));
  EXPECT_EQ(roundTrip(255, 0, 0), (Rgb{0, 0, 255}));
  EXPECT_EQ(roundTrip(0, 0, 255), (Rgb{255, 0, 0}));
  EXPECT_EQ(roundTrip(255, 255, 0), (Rgb{0, 255, 255}));
  // every sector, and a hue of 360 counts as 0
  EXPECT_EQ(HSVToRGB(360, 255, 200), HSVToRGB(0, 255, 200));
  EXPECT_EQ(HSVToRGB(90, 255, 255), (Rgb{0, 255, 128}));   // sector 1: q = 255 - 255*255*30/15300
  EXPECT_EQ(HSVToRGB(300, 255, 255), (Rgb{255, 0, 255}));  // sector 5
}

}  // namespace
}  // namespace mondoray
