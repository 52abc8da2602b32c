#include "tonal/depth_luma.h"

#include <gtest/gtest.h>

#include <vector>

namespace mondoray {
namespace {

TEST(DepthLumaTest, GreysThatTheDecimalWeightsLowerByOne) {
  for (int v = 0; v < 256; ++v) {
    const bool lower = v == 63 || v == 126 || v == 215 || v == 229 || v == 252;
    EXPECT_EQ(DepthLuma({static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)}), lower ? v - 1 : v) << v;
  }
}

// The row form against the pixel form on every colour of a coarse cube (with all greys and the
// evenly divisible sums), at lengths around the vector width.
TEST(DepthLumaTest, RowMatchesPixelByPixel) {
  std::vector<TRGB> px;
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 7) px.push_back({static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)});
  for (int v = 0; v < 256; ++v) px.push_back({static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)});
  for (const int n : {1, 5, 6, 7, static_cast<int>(px.size())}) {
    std::vector<uint8_t> out(n);
    DepthLumaRow(px.data(), out.data(), n);
    for (int x = 0; x < n; ++x) ASSERT_EQ(out[x], DepthLuma(px[x])) << x;
  }
}

}  // namespace
}  // namespace mondoray
