#include "tonal/plane_sum.h"

#include <gtest/gtest.h>

#include <random>

#include "tonal/plane.h"

namespace mondoray {
namespace {

// Past 2^22 each step rounds, so the order matters from there on: the sum must be the one formed
// value after value, row by row, in extended precision and rounded back to a double each time.
// A value too small for the quick sum sends it the long way from its row on: in the first row,
// or in a row past 2^22.
TEST(PlaneSumTest, EqualsTheSumFormedValueAfterValue) {
  std::mt19937 random(8);
  std::uniform_int_distribution<int> fraction(1 << 23, (1 << 24) - 1);
  for (const auto& [width, height, tinyRow] : {std::tuple{3001, 2003, -1}, std::tuple{40, 30, 0}, std::tuple{3001, 2003, 2000}}) {
    FloatPlane plane(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        plane.Row(y)[x] = x % 97 == 0 ? 0.0f : static_cast<float>(fraction(random)) * 0x1p-24f * (y == tinyRow && x == 5 ? 0x1p-10f : 1);
    double expected = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) expected = static_cast<double>(expected + static_cast<long double>(plane.Row(y)[x]));
    EXPECT_EQ(PlaneSum(plane, [](float v) { return v; }), expected) << width << ", tiny value in row " << tinyRow;
  }
}

}  // namespace
}  // namespace mondoray
