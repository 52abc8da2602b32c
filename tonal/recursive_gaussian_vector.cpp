// The vector kernels: four doubles at a time (AVX2, chosen at run time, so the program still runs
// on any x86-64). Every value is checked against a bound on its distance from the value the exact
// kernel forms in extended precision; where the bound leaves the single it rounds to in doubt, the
// exact kernel decides.
//
// The bounds. A step sums four terms of magnitude sum S. In doubles every product and partial sum
// is rounded once, so the sum lies within 4 * 2^-53 * S of the real value of the same expression;
// the extended steps lie within 4 * 2^-64 * S of it, plus 2^-53 of the value when a row run holds it
// as a double, plus 2^-53 of a term where the double B^2 replaces the extended one. 2^-50 * S covers
// all of that and the rounding of the checked interval's ends.
// A column run holds its values as singles, which are checked (and fixed) as they are made, so each
// step starts from the exact inputs. A row run holds doubles, so the difference d[n] between its
// double and its extended value follows the filter: d[n] = a1 d[n-1] + a2 d[n-2] + a3 d[n-3] + e[n],
// with e[n] the two runs' rounding differences of step n, and |d[n]| <= sum over k of |h[k]| |e[n-k]|
// where h is the filter's impulse response. Where h is never negative (the Gaussian filters'
// responses are not), that sum is the filter itself run over the bounds of |e|: the kernel carries
// E[n] = a1 E[n-1] + a2 E[n-2] + a3 E[n-3] + |e[n]| along with each value, |e[n]| enlarged by 1 %
// for the rounding of E itself.

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/cpu_features.h"
#include "tonal/recursive_gaussian_kernels.h"

namespace mondoray::gaussian {

namespace {

// Whether the impulse response of 1 / (1 - a1 z^-1 - a2 z^-2 - a3 z^-3) is never negative (it has
// fallen far below any rounding error by the end of the range looked at).
bool NonNegativeResponse(const Terms& t) {
  LD h1 = 1, h2 = 0, h3 = 0;
  for (int k = 1; k < 4096; ++k) {
    const LD h = t.a1 * h1 + t.a2 * h2 + t.a3 * h3;
    if (h < 0) return false;
    h3 = h2;
    h2 = h1;
    h1 = h;
  }
  return h1 < 1e-300L;
}

// The last filter asked about, per thread: rows come in groups of a few with the same filter.
bool RowKernelUsable(const Terms& t) {
  thread_local LD a1 = 0, a2 = 0, a3 = 0;
  thread_local bool usable = false;
  if (t.a1 != a1 || t.a2 != a2 || t.a3 != a3) {
    a1 = t.a1;
    a2 = t.a2;
    a3 = t.a3;
    usable = NonNegativeResponse(t);
  }
  return usable;
}

constexpr double kRelative = 0x1p-50;
// Below about 2^-1022 doubles lose relative precision; this keeps the bound absolute there.
constexpr double kAbsolute = 0x1p-1000;

MONDORAY_AVX2 inline __m256d Abs(__m256d v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }

// The lanes whose single at value - bound and value + bound differ, as a nonzero mask.
MONDORAY_AVX2 inline __m128i InDoubt(__m256d value, __m256d bound) {
  const __m128i lo = _mm_castps_si128(_mm256_cvtpd_ps(_mm256_sub_pd(value, bound)));
  const __m128i hi = _mm_castps_si128(_mm256_cvtpd_ps(_mm256_add_pd(value, bound)));
  return _mm_xor_si128(lo, hi);
}

MONDORAY_AVX2 inline int DoubtfulLanes(__m128i doubt) {
  return ~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(doubt, _mm_setzero_si128()))) & 0xF;
}

struct Vectors {
  __m256d a1, a2, a3, bsq;
};

MONDORAY_AVX2 Vectors VectorsOf(const Terms& t) {
  return {_mm256_set1_pd(static_cast<double>(t.a1)), _mm256_set1_pd(static_cast<double>(t.a2)),
          _mm256_set1_pd(static_cast<double>(t.a3)), _mm256_set1_pd(static_cast<double>(t.bsq))};
}

// The sum of a step, its four terms added with the newest value's term last (the others do not
// wait for it), and the bound on its distance from the extended sum.
MONDORAY_AVX2 inline __m256d Sum(__m256d first, __m256d p1, __m256d p2, __m256d p3, __m256d& bound) {
  const __m256d magnitude = _mm256_add_pd(_mm256_add_pd(Abs(first), Abs(p1)), _mm256_add_pd(Abs(p2), Abs(p3)));
  bound = _mm256_mul_pd(magnitude, _mm256_set1_pd(kRelative));
  return _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(first, p2), p3), p1);
}

// A row run's bound, carried from step to step through the filter.
struct Carried {
  __m256d a1, a2, a3, absolute, slack;
};
MONDORAY_AVX2 Carried CarriedOf(const Vectors& k) {
  return {k.a1, k.a2, k.a3, _mm256_set1_pd(kAbsolute), _mm256_set1_pd(1.01)};
}
struct Bound {
  __m256d e1, e2, e3;
};
MONDORAY_AVX2 inline __m256d CarriedStep(const Carried& k, Bound& bound, __m128i& doubt, __m256d first, __m256d p1,
                                         __m256d p2, __m256d p3) {
  __m256d error;
  const __m256d sum = Sum(first, p1, p2, p3, error);
  // Terms that are all zero add nothing, even far below the normal range.
  const __m256d nonZero = _mm256_cmp_pd(error, _mm256_setzero_pd(), _CMP_GT_OQ);
  error = _mm256_mul_pd(_mm256_add_pd(error, _mm256_and_pd(nonZero, k.absolute)), k.slack);
  const __m256d e0 = _mm256_add_pd(
      _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k.a1, bound.e1), _mm256_mul_pd(k.a2, bound.e2)), _mm256_mul_pd(k.a3, bound.e3)),
      error);
  bound = {e0, bound.e1, bound.e2};
  doubt = _mm_or_si128(doubt, InDoubt(sum, e0));
  return sum;
}

// 4 * V rows at once, interleaved in xs (inputs) and fs (forward values, then outputs) so that
// each step loads the rows' values together. Returns a bit for every row in doubt.
template <int V>
MONDORAY_AVX2 unsigned RowGroup(const Terms& t, const float* const* x, float* const* out, int n,
                                float* xs, float* fs) {
  constexpr int R = 4 * V;
  for (int i = 0; i < n; ++i)
    for (int r = 0; r < R; ++r) xs[static_cast<size_t>(i) * R + r] = x[r][i];
  const Vectors k = VectorsOf(t);
  const Carried carried = CarriedOf(k);

  __m256d w1[V], w2[V], w3[V];
  Bound bound[V];
  __m128i doubt[V];
  for (int v = 0; v < V; ++v) {
    alignas(32) double start[4];
    for (int l = 0; l < 4; ++l) start[l] = static_cast<double>(x[4 * v + l][0] / t.b);
    w1[v] = w2[v] = w3[v] = _mm256_load_pd(start);
    bound[v] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
    doubt[v] = _mm_setzero_si128();
  }
  for (int i = 0; i < n; ++i) {
    float* at = fs + static_cast<size_t>(i) * R;
    const float* xi = xs + static_cast<size_t>(i) * R;
    for (int v = 0; v < V; ++v) {
      const __m256d w0 = CarriedStep(carried, bound[v], doubt[v], _mm256_cvtps_pd(_mm_loadu_ps(xi + 4 * v)), _mm256_mul_pd(k.a1, w1[v]),
                              _mm256_mul_pd(k.a2, w2[v]), _mm256_mul_pd(k.a3, w3[v]));
      _mm_storeu_ps(at + 4 * v, _mm256_cvtpd_ps(w0));
      w3[v] = w2[v];
      w2[v] = w1[v];
      w1[v] = w0;
    }
  }

  __m256d y1[V], y2[V], y3[V];
  for (int v = 0; v < V; ++v) {
    alignas(32) double start[3][4];
    for (int l = 0; l < 4; ++l) {
      const int r = 4 * v + l;
      const auto forward = [&](int i) { return fs[static_cast<size_t>(i) * R + r]; };
      double y[3];
      Boundary(t, x[r][n - 1] / t.oneMinusA, forward(n - 1), forward(n - 2), forward(n - 3), y);
      for (int j = 0; j < 3; ++j) start[j][l] = y[j];
      fs[static_cast<size_t>(n - 1) * R + r] = static_cast<float>(y[0]);
    }
    y1[v] = _mm256_load_pd(start[0]);
    y2[v] = _mm256_load_pd(start[1]);
    y3[v] = _mm256_load_pd(start[2]);
    bound[v] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
  }
  for (int i = n - 2; i >= 0; --i) {
    float* at = fs + static_cast<size_t>(i) * R;
    for (int v = 0; v < V; ++v) {
      const __m256d w = _mm256_cvtps_pd(_mm_loadu_ps(at + 4 * v));
      const __m256d y0 = CarriedStep(carried, bound[v], doubt[v], _mm256_mul_pd(k.bsq, w), _mm256_mul_pd(k.a1, y1[v]), _mm256_mul_pd(k.a2, y2[v]),
                              _mm256_mul_pd(k.a3, y3[v]));
      _mm_storeu_ps(at + 4 * v, _mm256_cvtpd_ps(y0));
      y3[v] = y2[v];
      y2[v] = y1[v];
      y1[v] = y0;
    }
  }

  for (int r = 0; r < R; ++r)
    for (int i = 0; i < n; ++i) out[r][i] = fs[static_cast<size_t>(i) * R + r];
  unsigned rowsInDoubt = 0;
  for (int v = 0; v < V; ++v) rowsInDoubt |= static_cast<unsigned>(DoubtfulLanes(doubt[v])) << (4 * v);
  return rowsInDoubt;
}

}  // namespace

bool HaveVectorKernels() { return HaveAvx2(); }

int VectorRows(const TRecursiveGaussian& k, const float* const* x, float* const* out, int rows, int n) {
  const Terms t = TermsOf(k);
  if (!HaveVectorKernels() || !RowKernelUsable(t)) {
    ExactRows(k, x, out, rows, n);
    return rows;
  }
  thread_local std::vector<float> inputs, values;
  inputs.resize(static_cast<size_t>(n) * 8);
  values.resize(static_cast<size_t>(n) * 8);
  int redone = 0;
  const auto redo = [&](int first, unsigned rowsInDoubt) {
    for (int r = 0; rowsInDoubt; ++r, rowsInDoubt >>= 1)
      if (rowsInDoubt & 1) {
        ExactRows(k, x + first + r, out + first + r, 1, n);
        ++redone;
      }
  };
  int r = 0;
  for (; r + 8 <= rows; r += 8) redo(r, RowGroup<2>(t, x + r, out + r, n, inputs.data(), values.data()));
  for (; r + 4 <= rows; r += 4) redo(r, RowGroup<1>(t, x + r, out + r, n, inputs.data(), values.data()));
  if (r < rows) ExactRows(k, x + r, out + r, rows - r, n);
  return redone;
}

namespace {

MONDORAY_AVX2 int64_t VectorColumnsAvx2(const Terms& t, FloatPlane& plane, double add, int x1, int x2,
                                        const std::function<void()>& rowDone,
                                        const std::function<void(int y)>& finished) {
  const Vectors k = VectorsOf(t);
  const __m256d relative = _mm256_set1_pd(kRelative), h = _mm256_set1_pd(add);
  const int n = plane.Height();
  const int width = x2 - x1, vectorWidth = width & ~3;
  std::vector<float> start(static_cast<size_t>(width)), u(static_cast<size_t>(width));
  std::vector<float> b1(static_cast<size_t>(width)), b2(static_cast<size_t>(width)), b3(static_cast<size_t>(width));
  int64_t redone = 0;
  // Forward, in place: the previous rows are the plane's own rows once they exist.
  const float* first = plane.Row(0) + x1;
  for (int c = 0; c < width; ++c) start[c] = static_cast<float>(first[c] / t.b);
  const float *w1 = start.data(), *w2 = start.data(), *w3 = start.data();
  for (int r = 0; r < n; ++r) {
    float* row = plane.Row(r) + x1;
    if (r == n - 1)
      for (int c = 0; c < width; ++c) u[c] = static_cast<float>(row[c] / t.oneMinusA);
    for (int c = 0; c < vectorWidth; c += 4) {
      const __m128 xs = _mm_loadu_ps(row + c);
      __m256d bound;
      const __m256d sum = Sum(_mm256_cvtps_pd(xs), _mm256_mul_pd(k.a1, _mm256_cvtps_pd(_mm_loadu_ps(w1 + c))),
                                _mm256_mul_pd(k.a2, _mm256_cvtps_pd(_mm_loadu_ps(w2 + c))),
                                _mm256_mul_pd(k.a3, _mm256_cvtps_pd(_mm_loadu_ps(w3 + c))), bound);
      _mm_storeu_ps(row + c, _mm256_cvtpd_ps(sum));
      if (const int lanes = DoubtfulLanes(InDoubt(sum, bound))) {
        alignas(16) float x[4];
        _mm_store_ps(x, xs);
        for (int l = 0; l < 4; ++l)
          if (lanes >> l & 1) {
            row[c + l] = ColumnForward(t, x[l], w1[c + l], w2[c + l], w3[c + l]);
            ++redone;
          }
      }
    }
    for (int c = vectorWidth; c < width; ++c) row[c] = ColumnForward(t, row[c], w1[c], w2[c], w3[c]);
    w3 = w2;
    w2 = w1;
    w1 = row;
    rowDone();
  }

  // Backward: y[n+1], y[n+2], y[n+3] in three rotating row buffers.
  float *y1 = b1.data(), *y2 = b2.data(), *y3 = b3.data();
  float* last = plane.Row(n - 1) + x1;
  const float* last2 = plane.Row(n - 2) + x1;
  const float* last3 = plane.Row(n - 3) + x1;
  for (int c = 0; c < width; ++c) {
    float y[3];
    Boundary(t, u[c], last[c], last2[c], last3[c], y);
    y1[c] = y[0];
    y2[c] = y[1];
    y3[c] = y[2];
    last[c] = PlusHalfMean(y1[c], add);
  }
  if (finished) finished(n - 1);
  rowDone();
  for (int r = n - 2; r >= 0; --r) {
    float* row = plane.Row(r) + x1;
    for (int c = 0; c < vectorWidth; c += 4) {
      const __m128 ws = _mm_loadu_ps(row + c);
      __m256d bound;
      const __m256d sum = Sum(_mm256_mul_pd(k.bsq, _mm256_cvtps_pd(ws)),
                                _mm256_mul_pd(k.a1, _mm256_cvtps_pd(_mm_loadu_ps(y1 + c))),
                                _mm256_mul_pd(k.a2, _mm256_cvtps_pd(_mm_loadu_ps(y2 + c))),
                                _mm256_mul_pd(k.a3, _mm256_cvtps_pd(_mm_loadu_ps(y3 + c))), bound);
      __m128 y0 = _mm256_cvtpd_ps(sum);
      if (const int lanes = DoubtfulLanes(InDoubt(sum, bound))) {
        alignas(16) float w[4], y[4];
        _mm_store_ps(w, ws);
        _mm_store_ps(y, y0);
        for (int l = 0; l < 4; ++l)
          if (lanes >> l & 1) {
            y[l] = ColumnBackward(t, w[l], y1[c + l], y2[c + l], y3[c + l]);
            ++redone;
          }
        y0 = _mm_load_ps(y);
      }
      _mm_storeu_ps(y3 + c, y0);
      const __m256d y0d = _mm256_cvtps_pd(y0);
      const __m256d lifted = _mm256_add_pd(y0d, h);
      const __m256d bound2 = _mm256_mul_pd(_mm256_add_pd(Abs(y0d), Abs(h)), relative);
      _mm_storeu_ps(row + c, _mm256_cvtpd_ps(lifted));
      if (const int lanes = DoubtfulLanes(InDoubt(lifted, bound2))) {
        for (int l = 0; l < 4; ++l)
          if (lanes >> l & 1) {
            row[c + l] = PlusHalfMean(y3[c + l], add);
            ++redone;
          }
      }
    }
    for (int c = vectorWidth; c < width; ++c) {
      const float y0 = ColumnBackward(t, row[c], y1[c], y2[c], y3[c]);
      y3[c] = y0;
      row[c] = PlusHalfMean(y0, add);
    }
    float* newest = y3;
    y3 = y2;
    y2 = y1;
    y1 = newest;
    if (finished) finished(r);
    rowDone();
  }
  return redone;
}

}  // namespace

int64_t VectorColumns(const TRecursiveGaussian& k, FloatPlane& plane, double add, int x1, int x2,
                      const std::function<void()>& rowDone, const std::function<void(int y)>& finished) {
  if (!HaveVectorKernels()) {
    ExactColumns(k, plane, add, x1, x2, rowDone, finished);
    return int64_t{plane.Height()} * (x2 - x1);
  }
  return VectorColumnsAvx2(TermsOf(k), plane, add, x1, x2, rowDone, finished);
}

}  // namespace mondoray::gaussian
