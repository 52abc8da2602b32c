#include "tonal/depth_correction_luma.h"

#include <gtest/gtest.h>

#include <vector>

namespace mondoray {
namespace {

TEST(DepthCorrectionLumaTest, GreysThatTheDecimalWeightsLowerByOne) {
  for (int v = 0; v < 256; ++v) {
    const bool lower = v == 63 || v == 126 || v == 215 || v == 229 || v == 252;
    EXPECT_EQ(DepthLuma({static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)}), lower ? v - 1 : v) << v;
  }
}

// The row form against the pixel form on every colour, in rows of all blues: whole rows, which the
// widest vectors take, and rows of 18, which the narrower ones take but for their last two; then at
// lengths around the vector widths.
TEST(DepthCorrectionLumaTest, RowMatchesPixelByPixel) {
  std::vector<Rgb> px(256 + 2);
  std::vector<uint8_t> out(px.size()), bySixteen(px.size());
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g) {
      for (int b = 0; b < 256; ++b) px[b] = {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
      DepthLumaRow(px.data(), out.data(), 256);
      for (int x = 0; x < 256; x += 16) DepthLumaRow(px.data() + x, bySixteen.data() + x, 18);
      for (int b = 0; b < 256; ++b) {
        ASSERT_EQ(out[b], DepthLuma(px[b])) << r << "," << g << "," << b;
        ASSERT_EQ(bySixteen[b], out[b]) << r << "," << g << "," << b;
      }
    }
  for (const int n : {1, 5, 6, 7, 21, 22, 23}) {
    DepthLumaRow(px.data(), out.data(), n);
    for (int x = 0; x < n; ++x) ASSERT_EQ(out[x], DepthLuma(px[x])) << n << ": " << x;
  }
}

}  // namespace
}  // namespace mondoray
