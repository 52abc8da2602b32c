#include "tonal/plane_sum.h"

#include <gtest/gtest.h>

#include <random>

#include "tonal/plane.h"

namespace mondoray {
namespace {

// Past 2^22 each step rounds, so the order matters from there on: the sum must be the one formed
// value after value, row by row, in extended precision and rounded back to a double each time.
// Values in [1/2, 1) never round there; the luma levels below 4/255 do, at ties, past 2^22 and
// 2^23 (in every third row, some runs of them). A value too small for the quick sum sends it the
// long way from its row on: in the first row, or in a row past 2^22.
TEST(PlaneSumTest, EqualsTheSumFormedValueAfterValue) {
  std::mt19937 random(8);
  std::uniform_int_distribution<int> fraction(1 << 23, (1 << 24) - 1), byte(0, 255);
  struct Case {
    int width, height, tinyRow;
    bool levels;
  };
  for (const Case& c : {Case{3001, 2003, -1, false}, Case{40, 30, 0, false}, Case{3001, 2003, 2000, false},
                        Case{4001, 3001, -1, true}}) {
    FloatPlane plane(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        float& v = plane.Row(y)[x];
        if (c.levels) {
          const int level = y % 3 == 0 && x % 200 < 40 ? byte(random) % 4 : byte(random) | 0x80;
          v = static_cast<float>(level * (1 / 255.0L));
        } else {
          v = x % 97 == 0 ? 0.0f : static_cast<float>(fraction(random)) * 0x1p-24f * (y == c.tinyRow && x == 5 ? 0x1p-10f : 1);
        }
      }
    double expected = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) expected = static_cast<double>(expected + static_cast<long double>(plane.Row(y)[x]));
    if (c.levels) {
      ASSERT_GT(expected, 0x1p23);
    }
    EXPECT_EQ(PlaneSum(plane, [](float v) { return v; }), expected) << c.width << ", tiny value in row " << c.tinyRow;
  }
}

}  // namespace
}  // namespace mondoray
