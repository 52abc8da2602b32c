#include "curves/spline.h"

namespace mondoray {

SplineCoefficientList Spline_BuildCoefficients(const CurvePointList& list) {
  const int n = list.Count();
  SplineCoefficientList c(static_cast<size_t>(n));
  if (n < 2) return c;
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const CurvePoint p = list.Data(i);
    x[i] = p.x;
    y[i] = p.y;
  }

  // Tridiagonal system for the second derivatives, normalised per row: c1 and c2 weigh the
  // next and previous point, c3 is the right-hand side. A row touching a zero-width segment
  // pins its second derivative to 0 instead of dividing by that width.
  for (int j = 1; j <= n - 2; ++j) {
    const double hp = x[j] - x[j - 1];
    const double h = x[j + 1] - x[j];
    const double m = hp + h;
    if (hp == 0 || h == 0 || m == 0) continue;
    c[j].c1 = h / m;
    c[j].c2 = 1 - c[j].c1;
    c[j].c3 = 6 * ((y[j + 1] - y[j]) / h - (y[j] - y[j - 1]) / hp) / m;
  }
  for (int j = 1; j <= n - 2; ++j) {
    const double p = c[j].c2 * c[j - 1].c1 + 2;
    c[j].c1 = -c[j].c1 / p;
    c[j].c2 = (c[j].c3 - c[j].c2 * c[j - 1].c2) / p;
  }
  double secondDerivative = 0;  // natural end
  for (int k = n - 1; k >= 1; --k) {
    SplineCoefficients& s = c[k - 1];
    const double previous = s.c1 * secondDerivative + s.c2;
    const double h = x[k] - x[k - 1];
    if (h == 0) {
      s.c1 = s.c2 = s.c3 = 0;
    } else {
      s.c3 = (secondDerivative - previous) / h / 6;
      s.c2 = previous / 2;
      s.c1 = (y[k] - y[k - 1]) / h - h * (h * s.c3 + s.c2);
    }
    secondDerivative = previous;
  }
  for (int i = 0; i < n; ++i) {
    c[i].c0 = y[i];
    c[i].c4 = x[i];
  }
  return c;
}

long double Spline_Evaluate(const SplineCoefficientList& c, long double x) {
  if (c.empty()) return 0;
  const size_t last = c.size() - 1;
  if (!(x > c[0].c4)) return c[0].c0;
  if (x >= c[last].c4) return c[last].c0;
  // First record with c4 >= x; it is not record 0, since x > c[0].c4.
  size_t lo = 0, count = last;
  while (count > 0) {
    const size_t half = count / 2;
    if (c[lo + half].c4 >= x) {
      count = half;
    } else {
      lo += half + 1;
      count -= half + 1;
    }
  }
  const SplineCoefficients& s = c[lo - 1];
  const long double t = x - s.c4;
  return ((s.c3 * t + s.c2) * t + s.c1) * t + s.c0;
}

}  // namespace mondoray
