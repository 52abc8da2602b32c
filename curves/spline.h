#pragma once
// The natural cubic spline (second derivative 0 at both ends) through a curve's points.

#include <vector>

#include "curves/point_list.h"

namespace mondoray {

// On segment k: c0 = y_k, c1..c3 = linear, quadratic and cubic coefficients, c4 = x_k.
struct SplineCoefficients {
  double c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
};
using SplineCoefficientList = std::vector<SplineCoefficients>;

// One record per point, all zero for fewer than two points. A segment of zero width (two
// points with equal X) splits the curve into independent natural splines and stays flat.
SplineCoefficientList Spline_BuildCoefficients(const CurvePointList& list);

// Flat left of the first point and right of the last one; 0 for an empty vector.
long double Spline_Evaluate(const SplineCoefficientList& c, long double x);

}  // namespace mondoray
