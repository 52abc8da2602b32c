#pragma once
// The kernels behind GaussianRows and GaussianColumns. The exact ones form every step in extended
// precision. The vector ones run in doubles and check each value against a proven bound on its
// distance from the extended one: a value whose bound straddles a rounding boundary of the single
// it is stored as is redone the exact way (a column value on the spot, a row from its start, since
// a row's run holds its values as doubles), so both kinds give identical results.

#include <cstdint>
#include <functional>

#include "tonal/plane.h"
#include "tonal/recursive_gaussian.h"

namespace mondoray::gaussian {

using Extended = long double;

// The extended-precision values the exact steps use.
struct Terms {
  Extended a1, a2, a3, b;
  Extended oneMinusA;  // 1 - a1 - a2 - a3
  Extended bsq;
  Extended m[3][3];
};
Terms TermsOf(const RecursiveGaussian& k);

// The backward run's start y[N-1], y[N], y[N+1] from the last input value over (1 - a1 - a2 - a3)
// and the last three forward values.
template <typename Held>
void Boundary(const Terms& t, Extended u, Extended w1, Extended w2, Extended w3, Held y[3]) {
  const Extended v = u / t.oneMinusA;
  const Extended d1 = w1 - u, d2 = w2 - u, d3 = w3 - u;
  for (int i = 0; i < 3; ++i) y[i] = static_cast<Held>(t.bsq * (t.m[i][0] * d1 + t.m[i][1] * d2 + t.m[i][2] * d3 + v));
}

// One step of the column runs, with the previous values held as singles.
inline float ColumnForward(const Terms& t, float x, float w1, float w2, float w3) {
  return static_cast<float>(t.a1 * w1 + x + t.a2 * w2 + t.a3 * w3);
}
inline float ColumnBackward(const Terms& t, float w, float y1, float y2, float y3) {
  return static_cast<float>(t.bsq * w + t.a1 * y1 + t.a2 * y2 + t.a3 * y3);
}
inline float PlusHalfMean(float y, double h) { return static_cast<float>(y + static_cast<Extended>(h)); }

void ExactRows(const RecursiveGaussian& k, const float* const* x, float* const* out, int rows, int n);
void ExactColumns(const RecursiveGaussian& k, FloatPlane& plane, double add, int x1, int x2,
                  const std::function<void()>& rowDone, const std::function<void(int y)>& finished = {});

// The column runs a block of rows at a time, one step after the other as ExactColumns takes them:
// forward over rows[0..count) in place after the rows w1, w2, w3 (the newest first); backward over
// rows[count-1..0] in place after y[0], y[1], y[2] (the newest first), each value written plus
// add, the three buffers rotated so that y[0] holds the newest values at the end.
void ExactForwardRows(const Terms& t, float* const* rows, int count, const float* w1, const float* w2, const float* w3,
                      int width);
void ExactBackwardRows(const Terms& t, float* const* rows, int count, float** y, double add, int width);

// Whether this processor runs the vector kernels, and which widths: four doubles (AVX2 with fused multiply-add) or
// eight (AVX-512).
bool HaveVectorKernels();
bool HaveEightLanes();
enum class Width { Widest, FourLanes };
// As ExactRows; returns how many rows had to be redone the exact way.
int VectorRows(const RecursiveGaussian& k, const float* const* x, float* const* out, int rows, int n,
               Width width = Width::Widest);
// As ExactColumns; returns how many values had to be redone the exact way.
int64_t VectorColumns(const RecursiveGaussian& k, FloatPlane& plane, double add, int x1, int x2,
                      const std::function<void()>& rowDone, const std::function<void(int y)>& finished = {},
                      Width width = Width::Widest);

// As ExactForwardRows and ExactBackwardRows; return how many values had to be redone the exact way.
int64_t VectorForwardRows(const RecursiveGaussian& k, float* const* rows, int count, const float* w1, const float* w2,
                          const float* w3, int width, Width lanes = Width::Widest);
int64_t VectorBackwardRows(const RecursiveGaussian& k, float* const* rows, int count, float** y, double add, int width,
                           Width lanes = Width::Widest);

}  // namespace mondoray::gaussian
