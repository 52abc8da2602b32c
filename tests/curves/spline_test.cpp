#include "curves/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace mondoray {
namespace {

void Define(CurvePointList& list, const std::vector<CurvePoint>& points) {
  list.Define(points, false);
}

// Through (0, 0), (100, 100), (200, 0) the natural spline has second derivative -0.03 at the
// middle point, so on the left segment s(t) = 1.5 t - 0.00005 t^3 and s(50) = 68.75.
TEST(SplineTest, NaturalSplineThroughThreePoints) {
  CurvePointList list;
  Define(list, {{0, 0}, {100, 100}, {200, 0}});
  const SplineCoefficientList c = Spline_BuildCoefficients(list);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_DOUBLE_EQ(c[0].c1, 1.5);
  EXPECT_DOUBLE_EQ(c[0].c2, 0);
  EXPECT_DOUBLE_EQ(c[0].c3, -0.00005);
  EXPECT_EQ(c[2].c1, 0);
  EXPECT_EQ(c[2].c3, 0);

  struct Case {
    long double x, y;
  };
  for (const Case& k : std::vector<Case>{{50, 68.75}, {150, 68.75}, {100, 100}, {0, 0}, {200, 0}, {-7, 0}, {300, 0}})
    EXPECT_NEAR(static_cast<double>(Spline_Evaluate(c, k.x)), static_cast<double>(k.y), 1e-12) << "x " << static_cast<double>(k.x);
}

TEST(SplineTest, FlatOutsideTheEndPoints) {
  CurvePointList list;
  Define(list, {{40, 30}, {128, 100}, {200, 220}});
  const SplineCoefficientList c = Spline_BuildCoefficients(list);
  EXPECT_EQ(Spline_Evaluate(c, 0), 30);
  EXPECT_EQ(Spline_Evaluate(c, 40), 30);
  EXPECT_EQ(Spline_Evaluate(c, 200), 220);
  EXPECT_EQ(Spline_Evaluate(c, 255), 220);
}

TEST(SplineTest, DegenerateListsGiveFiniteValues) {
  CurvePointList list;
  Define(list, {{100, 80}});
  const SplineCoefficientList single = Spline_BuildCoefficients(list);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(Spline_Evaluate(single, 100), 0);  // a lone point keeps an all-zero record
  EXPECT_EQ(Spline_Evaluate({}, 100), 0);

  // Equal X at both ends of a segment: the parts on either side stay separate straight lines.
  Define(list, {{0, 0}, {100, 0}, {200, 255}, {255, 255}});
  list.SetData(2, {100, 255});
  const SplineCoefficientList c = Spline_BuildCoefficients(list);
  for (const SplineCoefficients& s : c)
    for (double v : {s.c0, s.c1, s.c2, s.c3, s.c4}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(Spline_Evaluate(c, 50), 0);
  EXPECT_EQ(Spline_Evaluate(c, 100), 0);
  EXPECT_EQ(Spline_Evaluate(c, 180), 255);
}

}  // namespace
}  // namespace mondoray
