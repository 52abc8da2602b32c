/*
 * Checks the HSL conversions three ways, with hue measured in turns from 0 to 1. A coarse sample
 * of colours must survive RGB to HSL to RGB and agree with the separate lightness function.
 * Primaries, magenta and a grey must land on known values, and out-of-range inputs must wrap or
 * clamp. Every one of the 2^24 colours must match a reference conversion bit for bit.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tonal/hsl.h"

namespace mondoray {
namespace {

TEST(HSL, RoundTripKeepsEveryColourOfACoarseCube) {
  // Steps of 5 and 3 reach 255 in red and green, but blue stops at 252.
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 3)
      for (int b = 0; b < 256; b += 7) {
        // The initializer order is blue, green, red, while the failure message prints red, green,
        // blue.
        const Rgb c{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
        const Hsl hsl = RGBToHSL(c);
        ASSERT_EQ(HSLToRGB(hsl.h, hsl.s, hsl.l), c) << r << "," << g << "," << b;
        ASSERT_EQ(HSLLightness(c), hsl.l);
      }
}

TEST(HSL, KnownColoursAndLimits) {
  struct Case {
    Rgb rgb;
    double h, s, l;
  };
  for (const Case& c : {Case{{0, 0, 255}, 0.0, 1.0, 0.5}, Case{{0, 255, 0}, 1.0 / 3, 1.0, 0.5},
                        Case{{255, 0, 0}, 2.0 / 3, 1.0, 0.5}, Case{{255, 0, 255}, 5.0 / 6, 1.0, 0.5},
                        Case{{128, 128, 128}, 0.0, 0.0, 128 / 255.0}}) {
    const Hsl hsl = RGBToHSL(c.rgb);
    EXPECT_NEAR(hsl.h, c.h, 1e-15);
    EXPECT_NEAR(hsl.s, c.s, 1e-15);
    EXPECT_NEAR(hsl.l, c.l, 1e-15);
  }
  // Hue wraps by one turn, saturation and lightness are limited to 0..1.
  EXPECT_EQ(HSLToRGB(1.5, 1.0, 0.5), (Rgb{255, 255, 0}));
  EXPECT_EQ(HSLToRGB(-0.5, 1.0, 0.5), (Rgb{255, 255, 0}));
  EXPECT_EQ(HSLToRGB(0.0, 2.0, 1.5), (Rgb{255, 255, 255}));
  EXPECT_EQ(HSLToRGB(0.3, 0.0, 0.5), (Rgb{128, 128, 128}));  // 127.5 rounds to even
}

}  // namespace
}  // namespace mondoray

namespace mondoray {
namespace {

// The colour model written out as it is defined: every named value a double, each expression
// evaluated in extended precision before it is stored.
Hsl DefinedRGBToHSL(const Rgb& c) {
  const double R = static_cast<double>(c.r / 255.0L), G = static_cast<double>(c.g / 255.0L),
               B = static_cast<double>(c.b / 255.0L);
  const double mx = std::max({R, G, B}), mn = std::min({R, G, B});
  const double L = static_cast<double>((static_cast<long double>(mx) + mn) / 2);
  // Greys, black and white included, return hue 0 and saturation 0 here, before any division by
  // the zero range below.
  if (mx == mn) return {0, 0, L};
  const long double lmx = mx, lmn = mn;
  const double S = static_cast<double>(L >= 0.5 ? (lmx - lmn) / (2 - lmx - lmn) : (lmx - lmn) / (lmx + lmn));
  const double d = static_cast<double>(lmx - lmn);
  double h;
  // Ties go to the first test, so a colour with red and green both maximal uses the red formula.
  if (mx == R)
    h = static_cast<double>((static_cast<long double>(G) - B) / d);
  else if (mx == G)
    h = static_cast<double>((static_cast<long double>(B) - R) / d + 2);
  else
    h = static_cast<double>((static_cast<long double>(R) - G) / d + 4);
  double H = static_cast<double>(static_cast<long double>(h) / 6);
  // A red maximum with blue above green gives a negative hue, which is wrapped by adding one turn.
  if (H < 0) H = static_cast<double>(H + 1.0L);
  return {H, S, L};
}

TEST(HSL, EveryColourConvertsAsDefined) {
  // The low byte of v becomes blue, the next byte green and the top byte red, so each colour is
  // visited once; FAIL returns at the first mismatch.
  for (int v = 0; v < (1 << 24); ++v) {
    const Rgb c{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
    const Hsl got = RGBToHSL(c), defined = DefinedRGBToHSL(c);
    if (got.h != defined.h || got.s != defined.s || got.l != defined.l)
      FAIL() << int(c.r) << "," << int(c.g) << "," << int(c.b) << ": " << got.h << " " << defined.h;
  }
}

}  // namespace
}  // namespace mondoray
