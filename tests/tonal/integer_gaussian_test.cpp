#include <gtest/gtest.h>

#include "test_support.h"
#include "tonal/integer_gaussian.h"

namespace mondoray {
namespace {

TEST(IntegerGaussian, RadiusFourKernel) {
  const IntegerGaussianKernel k = MakeIntegerGaussianKernel(4);
  EXPECT_EQ(k.reach, 17);
  EXPECT_EQ(k.At(0), 6536u);
  EXPECT_EQ(k.At(1), 6335u);
  EXPECT_EQ(k.At(-1), 6335u);
  EXPECT_EQ(k.At(17), 1u);
  EXPECT_EQ(k.At(-17), 1u);
  uint32_t sum = 0;
  for (int i = -k.reach; i <= k.reach; ++i) sum += k.At(i);
  EXPECT_EQ(sum, 65536u);
}

// A black vertical line on white: (255 * (65536 - 6536) + 32768) >> 16 = 230 on the line, all
// the way down, since the ends repeat; a uniform plane is left as it is.
TEST(IntegerGaussian, VerticalLineAndUniformPlane) {
  Bitmap line;
  test::MakeGray(line, 41, 9, [](int x, int) { return x == 20 ? 0 : 255; });
  IntegerGaussianBlur(line, 4);
  for (int y = 0; y < 9; ++y) {
    EXPECT_EQ(line.GetScanLine(y)[20], 230);
    EXPECT_EQ(line.GetScanLine(y)[0], 255);
    EXPECT_EQ(line.GetScanLine(y)[19], line.GetScanLine(y)[21]);
    EXPECT_LT(line.GetScanLine(y)[19], 255);
  }

  Bitmap flat, before;
  test::MakeGray(flat, 3, 50, [](int, int) { return 77; });
  before.Assign(flat);
  IntegerGaussianBlur(flat, 4);
  EXPECT_TRUE(test::SamePixels(flat, before));
}

}  // namespace
}  // namespace mondoray
