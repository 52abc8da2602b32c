#include "tonal/plane_sum.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/cpu_features.h"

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

// The quick row sum against the steps one after the other: every binade from below 2^22 to 2^25
// with an even and an odd sum before, rows of small values that end at halves of a unit (ties)
// among larger ones, zeros and ones, lengths around the vector and word sizes. A row that would
// leave the binade, or holds a value the units cannot take, is refused and the sum left alone.
TEST(PlaneSumTest, RowInBinadeRoundsAsStepByStep) {
  if (!HaveAvx512Bits()) GTEST_SKIP() << "no quick row sum on this processor";
  std::mt19937 random(5);
  std::uniform_int_distribution<int> mantissa(1 << 23, (1 << 24) - 1), pick(0, 9);
  const auto values = [&](int count) {
    std::vector<float> row(static_cast<size_t>(count));
    for (float& v : row) {
      const int k = pick(random);
      v = k == 0 ? 0.0f : k == 1 ? 1.0f : static_cast<float>(mantissa(random)) * (k < 6 ? 0x1p-31f : 0x1p-24f);
    }
    return row;
  };
  const auto stepByStep = [](double sum, const std::vector<float>& row) {
    for (const float v : row) sum += v;
    return sum;
  };
  for (const double binade : {0x1p20, 0x1p22, 0x1p23, 0x1p24}) {
    for (const int count : {1, 17, 64, 65, 6008}) {
      for (const int odd : {0, 1}) {
        const double ulp = binade == 0x1p20 ? 0x1p-31 : binade * 0x1p-52;
        const double before = binade + (2 * (count * 7 + 3) + odd) * ulp;
        const std::vector<float> row = values(count);
        double sum = before;
        ASSERT_TRUE(AddRowInBinade(row.data(), count, sum)) << binade << ", " << count;
        EXPECT_EQ(sum, stepByStep(before, row)) << binade << ", " << count << ", odd " << odd;
      }
    }
  }
  struct Refused {
    const char* what;
    double before;
    float value;
  };
  for (const Refused& c : {Refused{"crosses 2^23", 0x1p23 - 1, 0.75f}, Refused{"crosses 2^22", 0x1p22 - 1, 0.5f},
                           Refused{"a value too small", 0x1p22, 0x1p-9f}, Refused{"a value above 1", 0x1p22, 1.5f},
                           Refused{"a negative value", 0x1p22, -0.5f}, Refused{"a negative sum", -0x1p22, 0.5f}}) {
    std::vector<float> row = values(300);
    row[150] = c.value;
    double sum = c.before;
    EXPECT_FALSE(AddRowInBinade(row.data(), 300, sum)) << c.what;
    EXPECT_EQ(sum, c.before) << c.what;
  }
}

}  // namespace
}  // namespace mondoray
