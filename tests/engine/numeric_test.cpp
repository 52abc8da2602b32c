/*
 * Tests Round, which ties to even, and Trunc, which goes toward zero, on long double. Fixed cases
 * near halves, just off whole numbers and beyond 2^53 come first, then 200000 random values
 * checked against nearbyintl and a plain integer cast.
 */
#include "engine/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace mondoray {
namespace {

TEST(NumericTest, RoundIsTiesToEvenAndTruncTowardZero) {
  struct Case {
    long double v;
    int64_t round, trunc;
  } cases[] = {
      {0.5L, 0, 0},   {1.5L, 2, 1},    {2.5L, 2, 2},   {-0.5L, 0, 0},  {-1.5L, -2, -1}, {-2.5L, -2, -2},
      {254.99999999999999999L, 255, 254},  // just below a whole number, closer to it than any double
      {-7.0000000000000000001L, -7, -7},   {1e15L + 0.5L, 1000000000000000, 1000000000000000},
      {0x1p60L + 3, (int64_t{1} << 60) + 3, (int64_t{1} << 60) + 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.v), c.round) << static_cast<double>(c.v);
    EXPECT_EQ(Trunc(c.v), c.trunc) << static_cast<double>(c.v);
  }
  std::mt19937_64 random(11);
  for (int i = 0; i < 200000; ++i) {
    // The whole part lies in [-1000000, 1000000].
    const long double whole = static_cast<long double>(static_cast<int64_t>(random() % 2000001) - 1000000);
    // The offset is up to ±2048 scaled by 2^-k, with k from 0 to 69. This gives exact halves,
    // offsets far below one unit, and offsets of many whole units.
    const long double v = whole + std::ldexp(static_cast<long double>(random() % 4096) - 2048, -static_cast<int>(random() % 70));
    ASSERT_EQ(Round(v), static_cast<int64_t>(std::nearbyintl(v))) << static_cast<double>(v);
    ASSERT_EQ(Trunc(v), static_cast<int64_t>(v)) << static_cast<double>(v);
  }
}

}  // namespace
}  // namespace mondoray
