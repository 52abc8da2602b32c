#pragma once
// A curve's 256-entry lookup table: the natural spline through its points blended with the
// straight line between the two neighbouring points (blend rule "ALG_3200_1").

#include <array>
#include <cstdint>

#include "curves/point_list.h"
#include "curves/spline.h"

namespace mondoray {

using CurveLut = std::array<uint8_t, 256>;
using CurveLuts = std::array<CurveLut, 4>;

// The share of the straight line, a percentage held as a single-precision fraction.
float Interp_Weight(int percent);

// The blend on the segment P..Q at x: a = greatest share of the straight line, b = least.
long double Interp_Blend3200(const SplineCoefficientList& c, CurvePoint p, CurvePoint q,
                             float a, float b, long double x);
// The curve's value at x; the plain spline outside the end points.
long double Interp_CurveValue(const SplineCoefficientList& c, const CurvePointList& list, float a, float b,
                              long double x);
// Rounded (ties to even) and limited to 0..255; NaN gives 0.
uint8_t Interp_LUTValue(long double value);

// Entry i is the curve's value at level i. An empty list gives the identity, a single point
// a table of zeros.
void BuildCurveLUT(const CurvePointList& list, int interpLinearMin, int interpLinearMax, CurveLut& lut);

}  // namespace mondoray
