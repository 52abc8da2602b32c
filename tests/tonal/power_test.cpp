#include "tonal/power.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mondoray {
namespace {

TEST(PowerTest, IntegralExponentsMultiplyOtherwiseExpOfLog) {
  EXPECT_EQ(Power(0, 0), 1);  // an empty histogram bin raised to 0 counts 1
  EXPECT_EQ(Power(7, 0), 1);
  EXPECT_EQ(Power(0, 0.37L), 0);
  EXPECT_EQ(Power(0, 2), 0);
  EXPECT_EQ(Power(3, 5), 243);
  EXPECT_EQ(Power(2, -2), 0.25L);
  EXPECT_EQ(Power(123456789, 1), 123456789);
  EXPECT_EQ(Power(10, 0.5L), std::exp(0.5L * std::log(10.0L)));
}

}  // namespace
}  // namespace mondoray
