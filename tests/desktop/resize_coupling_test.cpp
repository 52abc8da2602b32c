/*
 * Checks how the resize dialog derives the other side from a typed one: the typed value times
 * otherSide divided by thisSide, rounded with ties to even and clamped to the int range. Bad or
 * negative text gives "0", and a side of 0 gives nullopt. EditValue reads an edit's text as a
 * decimal int, or 0 when it cannot.
 */
#include "desktop/resize_coupling.h"

#include <gtest/gtest.h>

namespace mondoray {
namespace {

TEST(ResizeCoupling, TheOtherSideKeepsTheProportionRoundingTiesToEven) {
  struct Case {
    const char* typed;
    int thisSide, otherSide;
    const char* expected;
  };
  // With a 3000 × 2000 side pair, "1000" gives 666.67, shown as 667. With 4 × 2, "5" gives 2.5,
  // which rounds to 2, and "7" gives 3.5, which rounds to 4. "100000" with 1 × 50000 is
  // 5,000,000,000, which is clamped to 2147483647.
  const Case cases[] = {
      {"1000", 3000, 2000, "667"}, {"1001", 3000, 2000, "667"}, {"75", 3000, 2000, "50"},
      {"1", 3, 2, "1"},            {"9", 3, 2, "6"},            {"5", 4, 2, "2"},  // 2.5 -> 2
      {"7", 4, 2, "4"},                                                              // 3.5 -> 4
      {"", 3000, 2000, "0"},       {"abc", 3000, 2000, "0"},    {"-30", 3, 2, "0"},
      // Wide sides: a 32-bit product would wrap to 705032704 and 1100000 x 2000 to a negative.
      {"100000", 1, 50000, "2147483647"}, {"1100000", 3000, 2000, "733333"},
      {"100000", 2, 50000, "2147483647"}, {"2147483647", 2147483647, 1, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(CoupledSide(c.typed, c.thisSide, c.otherSide), c.expected) << c.typed;
  // A side of 0 couples nothing.
  EXPECT_EQ(CoupledSide("10", 0, 5), std::nullopt);
  EXPECT_EQ(CoupledSide("10", 5, 0), std::nullopt);
}

TEST(ResizeCoupling, EditValuesAreDecimalIntegersOrZero) {
  struct Case {
    const char* text;
    int value;
  };
  // Leading spaces and a single sign are accepted. Trailing spaces, decimals, a doubled sign and
  // values outside the int range all give 0.
  const Case cases[] = {{"640", 640},   {"  640", 640}, {"+5", 5},  {"-5", -5},       {"640 ", 0}, {"6.5", 0},
                        {"", 0},        {"x", 0},       {"++5", 0}, {"99999999999", 0}, {"2147483647", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(EditValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace mondoray
