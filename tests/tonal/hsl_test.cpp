#include <gtest/gtest.h>

#include "tonal/hsl.h"

namespace mondoray {
namespace {

TEST(HSL, RoundTripKeepsEveryColourOfACoarseCube) {
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 3)
      for (int b = 0; b < 256; b += 7) {
        const TRGB c{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
        const THSL hsl = RGBToHSL(c);
        ASSERT_EQ(HSLToRGB(hsl.h, hsl.s, hsl.l), c) << r << "," << g << "," << b;
        ASSERT_EQ(HSLLightness(c), hsl.l);
      }
}

TEST(HSL, KnownColoursAndLimits) {
  struct Case {
    TRGB rgb;
    double h, s, l;
  };
  for (const Case& c : {Case{{0, 0, 255}, 0.0, 1.0, 0.5}, Case{{0, 255, 0}, 1.0 / 3, 1.0, 0.5},
                        Case{{255, 0, 0}, 2.0 / 3, 1.0, 0.5}, Case{{255, 0, 255}, 5.0 / 6, 1.0, 0.5},
                        Case{{128, 128, 128}, 0.0, 0.0, 128 / 255.0}}) {
    const THSL hsl = RGBToHSL(c.rgb);
    EXPECT_NEAR(hsl.h, c.h, 1e-15);
    EXPECT_NEAR(hsl.s, c.s, 1e-15);
    EXPECT_NEAR(hsl.l, c.l, 1e-15);
  }
  // Hue wraps by one turn, saturation and lightness are limited to 0..1.
  EXPECT_EQ(HSLToRGB(1.5, 1.0, 0.5), (TRGB{255, 255, 0}));
  EXPECT_EQ(HSLToRGB(-0.5, 1.0, 0.5), (TRGB{255, 255, 0}));
  EXPECT_EQ(HSLToRGB(0.0, 2.0, 1.5), (TRGB{255, 255, 255}));
  EXPECT_EQ(HSLToRGB(0.3, 0.0, 0.5), (TRGB{128, 128, 128}));  // 127.5 rounds to even
}

}  // namespace
}  // namespace mondoray
