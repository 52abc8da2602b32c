/*
 * Checks that DepthColours::Row gives the same pixels under each vector mode (Widest, Four) as
 * under Vectors::None. One DepthColours is built for each gamma and saturation pair from a
 * 256-entry level table and reused across all widths. Row rewrites the pixels in place, so every
 * call starts from its own copy of the same random row, and the None result is the reference.
 */
#include "tonal/depth_correction_colours.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace mondoray {
namespace {

// Entry y is y / 255, worked in long double and then rounded to float, so entry 255 is exactly 1.
std::array<float, 256> Levels() {
  std::array<float, 256> levels;
  for (int y = 0; y < 256; ++y) levels[y] = static_cast<float>(y * (1 / 255.0L));
  return levels;
}

// The vector pass against the one-by-one pass on random rows, with the pixels that need the
// exact decisions mixed in: whole products (adapted level 1 at luma 255 gives a ratio of 1) and
// greys, whites and blacks.
TEST(DepthCorrectionColoursTest, VectorPassMatchesOneByOne) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_real_distribution<float> level(0, 1);
  // The pairs include gamma 1, saturation 0 and saturation 250, as well as two saturations at the
  // same gamma.
  for (const auto& [gamma, saturation] : {std::pair{0.35, 85}, std::pair{0.35, 80}, std::pair{1.0, 100},
                                           std::pair{2.5, 0}, std::pair{0.5, 250}}) {
    const DepthColours colours(gamma, saturation, Levels());
    // Widths from 1 to 1001, many of them odd or not multiples of 16, so rows end at many
    // different offsets.
    for (const int width : {1, 5, 6, 7, 16, 17, 22, 64, 1001}) {
      std::vector<Rgb> a(width);
      std::vector<uint8_t> luma(width);
      std::vector<float> adapted(width);
      for (int x = 0; x < width; ++x) {
        const uint8_t v = static_cast<uint8_t>(byte(random));
        // The pattern repeats every five pixels. For example, x = 14 falls to the default case,
        // and because 14 % 7 == 0 its adapted level is 0.
        switch (x % 5) {
          case 0:
            a[x] = {v, v, v};
            luma[x] = 255;
            adapted[x] = 1;
            break;
          case 1:
            a[x] = {v, v, v};
            luma[x] = v;
            adapted[x] = level(random);
            break;
          default:
            a[x] = {static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random)), static_cast<uint8_t>(byte(random))};
            luma[x] = static_cast<uint8_t>(byte(random));
            adapted[x] = x % 7 == 0 ? 0.0f : level(random);
        }
      }
      // The scalar pass is the reference; b is copied fresh from a for each mode so no mode sees
      // another mode's output.
      std::vector<Rgb> oneByOne = a;
      colours.Row(oneByOne.data(), luma.data(), adapted.data(), width, DepthColours::Vectors::None);
      for (const auto vectors : {DepthColours::Vectors::Widest, DepthColours::Vectors::Four}) {
        std::vector<Rgb> b = a;
        colours.Row(b.data(), luma.data(), adapted.data(), width, vectors);
        for (int x = 0; x < width; ++x)
          ASSERT_TRUE(b[x] == oneByOne[x]) << gamma << " " << saturation << " width " << width << " x " << x;
      }
    }
  }
}

}  // namespace
}  // namespace mondoray
