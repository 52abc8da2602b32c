/*
 * Checks that BuildCurveLUT turns a CurvePointList into a 256-entry byte table. The default list
 * gives the identity. The interpMin/interpMax limits blend straight-line and natural-spline
 * interpolation. Entries round halves to even, stay flat past the end points, clamp to 0–255, and
 * degenerate lists give defined tables. Define and Lut only wrap list definition and table
 * building, with limits 15 and 100 unless a test passes others.
 */
#include "curves/curve_lut.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/numeric.h"

namespace mondoray {
namespace {

void Define(CurvePointList& list, const std::vector<CurvePoint>& points) {
  list.Define(points, false);
}

CurveLut Lut(const CurvePointList& list, int interpMin = 15, int interpMax = 100) {
  CurveLut lut{};
  BuildCurveLUT(list, interpMin, interpMax, lut);
  return lut;
}

TEST(CurveLutTest, IdentityListGivesIdentityTable) {
  CurvePointList list;
  const CurveLut lut = Lut(list);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(lut[i], i);
}

// The hump (0, 0), (100, 100), (200, 0): spline 68.75 and straight line 50 at x = 50.
TEST(CurveLutTest, TheBlendRunsFromStraightLineToSpline) {
  CurvePointList list;
  Define(list, {{0, 0}, {100, 100}, {200, 0}});

  // Limits 100/100 give pure straight lines: the polyline up to 100, down to 0 at 200, then flat
  // at the last point's y.
  const CurveLut straight = Lut(list, 100, 100);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(straight[i], i <= 100 ? i : i <= 200 ? 200 - i : 0) << i;

  // Limits 0/0 give the pure spline, so each entry is the rounded, byte-clamped spline value;
  // 68.75 becomes 69 at x = 50.
  const CurveLut spline = Lut(list, 0, 0);
  const SplineCoefficientList c = Spline_BuildCoefficients(list);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(spline[i], ClampByte(Round(Spline_Evaluate(c, i)))) << i;
  EXPECT_EQ(spline[50], 69);

  // With 15/100: the detour 85.009 + 58.962 against the chord 141.421 gives a line weight
  // of 0.16505, the segment width 100 one of 0.66667; 0.68446 * 68.75 + 0.31554 * 50 = 62.83.
  const CurveLut blended = Lut(list);
  // The blend 62.83 rounds to 63, the symmetric hump gives the same at 150, and the middle point
  // itself stays exact.
  EXPECT_EQ(blended[50], 63);
  EXPECT_EQ(blended[150], 63);
  EXPECT_EQ(blended[100], 100);
}

TEST(CurveLutTest, EntriesRoundHalvesToEven) {
  CurvePointList list;
  Define(list, {{0, 0}, {2, 5}});
  // Round half to even: 2.5 goes to 2, while 3.5 below goes to 4.
  EXPECT_EQ(Lut(list, 0, 0)[1], 2);  // 2.5
  Define(list, {{0, 0}, {2, 7}});
  EXPECT_EQ(Lut(list, 0, 0)[1], 4);  // 3.5
  // Past the last point at x = 2 the table holds its y.
  EXPECT_EQ(Lut(list, 0, 0)[255], 7);
}

TEST(CurveLutTest, FlatBeyondTheEndPointsAndLimitedToAByte) {
  CurvePointList list;
  list.SetPoint(0, {40, 30}, false);
  list.SetPoint(1, {200, 300}, false);
  const CurveLut lut = Lut(list);
  for (int i = 0; i <= 40; ++i) EXPECT_EQ(lut[i], 30) << i;
  // The line rises 270 / 160 = 1.6875 per step from (40, 30): 30 + 133 * 1.6875 = 254.44 gives
  // 254, and one step later 256.125 is clamped to 255.
  EXPECT_EQ(lut[173], 254);
  for (int i = 174; i < 256; ++i) EXPECT_EQ(lut[i], 255) << i;  // the line reaches 300 at 200
  EXPECT_LT(lut[41], lut[100]);
}

TEST(CurveLutTest, ListsNoOperationProduces) {
  CurvePointList list;
  // An empty list yields the identity, while a single point yields all zeros.
  Define(list, {});
  CurveLut lut = Lut(list);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(lut[i], i);

  Define(list, {{100, 80}});
  lut = Lut(list);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(lut[i], 0);

  // Equal X through SetData: a clean step instead of a division by zero.
  struct Case {
    std::vector<CurvePoint> points;
    int moved;
  };
  // SetData puts the moved point exactly on x = 100, so two points share an x; the table must step
  // from 0 to 255 just after 100.
  for (const Case& c : {Case{{{0, 0}, {100, 0}, {200, 255}, {255, 255}}, 2}, Case{{{100, 0}, {200, 255}}, 1}}) {
    Define(list, c.points);
    list.SetData(c.moved, {100, 255});
    lut = Lut(list);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(lut[i], i <= 100 ? 0 : 255) << i << " with " << c.points.size() << " points";
  }
}

// Interp_LUTValue maps NaN and negatives to 0, rounds 254.5 to even, and clamps huge values to
// 255.
TEST(CurveLutTest, NotANumberBecomesZero) {
  EXPECT_EQ(Interp_LUTValue(std::numeric_limits<long double>::quiet_NaN()), 0);
  EXPECT_EQ(Interp_LUTValue(-0.5L), 0);
  EXPECT_EQ(Interp_LUTValue(254.5L), 254);
  EXPECT_EQ(Interp_LUTValue(1e30L), 255);
}

}  // namespace
}  // namespace mondoray
