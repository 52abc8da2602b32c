#include "curves/curve_lut.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/numeric.h"

namespace mondoray {

namespace {

// Segment width at which the straight line's share falls to its least.
constexpr long double kBlendWidth = 255;

}  // namespace

float Interp_Weight(int percent) { return static_cast<float>(static_cast<long double>(percent) / 100); }

long double Interp_Blend3200(const SplineCoefficientList& c, CurvePoint p, CurvePoint q,
                             float a, float b, long double x) {
  const long double most = a, least = b;
  const long double px = p.x, py = p.y, qx = q.x, qy = q.y;
  const long double s = Spline_Evaluate(c, x);
  const long double line = qx == px ? (py + qy) / 2 : py + (x - px) * (qy - py) / (qx - px);

  // The spline's detour through (x, s) against the chord: the longer the detour, the more
  // the straight line counts.
  const long double chord = std::sqrt((qy - py) * (qy - py) + (qx - px) * (qx - px));
  const long double d0 = std::sqrt((s - py) * (s - py) + (x - px) * (x - px));
  const long double d1 = std::sqrt((s - qy) * (s - qy) + (x - qx) * (x - qx));
  const long double detour = d0 + d1;
  const long double shorter = std::min(chord, detour);
  const float w1 = detour == 0 ? 0.0f : static_cast<float>(least + (most - least) * (1 - shorter / detour));
  // Narrow segments lean towards the straight line as well.
  const float w2 = static_cast<float>(least + (most - least) * (1 - std::fabs(px - qx) / kBlendWidth));
  const long double lineShare = 0.7L * w1 + 0.3L * w2;
  const long double k = static_cast<float>(1 - lineShare);
  return k * s + (1 - k) * line;
}

long double Interp_CurveValue(const SplineCoefficientList& c, const CurvePointList& list, float a, float b,
                              long double x) {
  const int n = list.Count();
  if (n < 2 || x <= list.Data(0).x || x >= list.Data(n - 1).x) return Spline_Evaluate(c, x);
  for (int i = 0; i + 1 < n; ++i) {
    const CurvePoint p = list.Data(i), q = list.Data(i + 1);
    if (p.x <= x && x <= q.x) return Interp_Blend3200(c, p, q, a, b, x);
  }
  // Only a list out of X order gets here.
  return Spline_Evaluate(c, x);
}

uint8_t Interp_LUTValue(long double value) {
  if (!(value >= 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<uint8_t>(Round(value));
}

void BuildCurveLUT(const CurvePointList& list, int interpLinearMin, int interpLinearMax, CurveLut& lut) {
  if (list.Count() == 0) {
    std::iota(lut.begin(), lut.end(), uint8_t{0});
    return;
  }
  const SplineCoefficientList c = Spline_BuildCoefficients(list);
  const float a = Interp_Weight(interpLinearMax);
  const float b = Interp_Weight(interpLinearMin);
  for (int i = 0; i < 256; ++i) lut[i] = Interp_LUTValue(Interp_CurveValue(c, list, a, b, i));
}

}  // namespace mondoray
