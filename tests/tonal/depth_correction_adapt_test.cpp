#include "tonal/depth_correction_adapt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace mondoray {
namespace {

TEST(DepthCorrectionAdaptTest, KnownValues) {
  EXPECT_EQ(AdaptOne(0, 0), 0.0f);        // black with a black neighbourhood
  EXPECT_EQ(AdaptOne(1, 0.3f), 1.0f);     // white stays white
  EXPECT_EQ(AdaptOne(0.5f, 0), 1.0f);     // L * 1 / L
  EXPECT_EQ(AdaptOne(0.25f, -0.5f), 0.0f);  // L + A <= 0
  EXPECT_EQ(AdaptOne(0.25f, 0.25f), 0.625f);
}

// The row forms (vector or not) against AdaptOne value by value, bit for bit, on random levels
// with the zero, negative-sum and white cases mixed in, and on every length around the vector width.
TEST(DepthCorrectionAdaptTest, RowsMatchOneByOne) {
  std::mt19937 random(9);
  std::uniform_real_distribution<float> unit(0, 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::array<float, 256> levels;
  for (int y = 0; y < 256; ++y) levels[y] = static_cast<float>(y * (1 / 255.0L));
  for (const int n : {1, 3, 4, 5, 8, 1 << 16}) {
    std::vector<float> l(n), a(n), b(n);
    std::vector<uint8_t> luma(n);
    for (int x = 0; x < n; ++x) {
      l[x] = x % 11 == 0 ? 0.0f : (x % 13 == 0 ? 1.0f : unit(random));
      a[x] = x % 17 == 0 ? -unit(random) : unit(random) * 1.5f;
      luma[x] = static_cast<uint8_t>(byte(random));
    }
    b = a;
    AdaptRow(l.data(), b.data(), n);
    for (int x = 0; x < n; ++x) {
      const float expected = AdaptOne(l[x], a[x]);
      ASSERT_EQ(std::memcmp(&b[x], &expected, sizeof(float)), 0) << n << " " << x;
    }
    b = a;
    AdaptRow(luma.data(), levels, b.data(), n);
    for (int x = 0; x < n; ++x) {
      const float expected = AdaptOne(levels[luma[x]], a[x]);
      ASSERT_EQ(std::memcmp(&b[x], &expected, sizeof(float)), 0) << n << " " << x;
    }
  }
}

}  // namespace
}  // namespace mondoray
