// The vector kernels: four doubles at a time (AVX2 with fused multiply-add) or eight (AVX-512),
// chosen at run time, so the program still runs on any x86-64. Every value is checked against a
// bound on its distance from the value the exact kernel forms in extended precision; where the
// bound leaves the single it rounds to in doubt, the exact kernel decides.
//
// The bounds. A step sums four terms; their magnitudes add up to S, which bounds every partial sum.
// The vector step forms the sum in three fused multiply-adds (and a product where B^2 scales the
// input), each rounded once, so it lies within 2^-53 * S of the real value per rounding; the
// extended step lies within 6 * 2^-64 * S of it, plus 2^-53 of the value when a row run holds it as
// a double, plus 2^-53 of a term where the double B^2 replaces the extended one. The constants
// below count those units; a slack of 1 % covers the extended roundings and those of the bound.
// A column run holds its values as singles, which are checked (and fixed) as they are made, so each
// step starts from the exact inputs. A row run holds doubles, so the difference d[n] between its
// double and its extended value follows the filter: d[n] = a1 d[n-1] + a2 d[n-2] + a3 d[n-3] + e[n],
// with e[n] the two runs' rounding differences of step n, and |d[n]| <= sum over k of |h[k]| |e[n-k]|
// where h is the filter's impulse response. Where h is never negative (the Gaussian filters'
// responses are not), that sum is the filter itself run over the bounds of |e|: the kernel carries
// E[n] = a1 E[n-1] + a2 E[n-2] + a3 E[n-3] + |e[n]| along with each value.

#include <cmath>
#include <vector>

#include "engine/cpu_features.h"
#include "engine/vector_intrinsics.h"
#include "tonal/recursive_gaussian_kernels.h"

namespace mondoray::gaussian {

namespace {

// Whether the impulse response of 1 / (1 - a1 z^-1 - a2 z^-2 - a3 z^-3) is never negative (it has
// fallen far below any rounding error by the end of the range looked at).
bool NonNegativeResponse(const Terms& t) {
  Extended h1 = 1, h2 = 0, h3 = 0;
  for (int k = 1; k < 4096; ++k) {
    const Extended h = t.a1 * h1 + t.a2 * h2 + t.a3 * h3;
    if (h < 0) return false;
    h3 = h2;
    h2 = h1;
    h1 = h;
  }
  return h1 < 1e-300L;
}

// The last filter asked about, per thread: rows come in groups of a few with the same filter.
bool RowKernelUsable(const Terms& t) {
  thread_local Extended a1 = 0, a2 = 0, a3 = 0;
  thread_local bool usable = false;
  if (t.a1 != a1 || t.a2 != a2 || t.a3 != a3) {
    a1 = t.a1;
    a2 = t.a2;
    a3 = t.a3;
    usable = NonNegativeResponse(t);
  }
  return usable;
}

// A step's roundings in units of 2^-53 of its magnitude S.
constexpr double kUnit = 0x1p-53;
constexpr double kRowForward = 4 * kUnit;      // three multiply-adds; held as a double
constexpr double kRowBackward = 6 * kUnit;     // B^2 w and three multiply-adds; B^2; held as a double
constexpr double kColumnForward = 3 * kUnit;   // three multiply-adds
constexpr double kColumnBackward = 5 * kUnit;  // B^2 w and three multiply-adds; B^2
constexpr double kLifted = kUnit;              // the half mean added
// Below about 2^-1022 doubles lose relative precision; this keeps the bound absolute there.
constexpr double kAbsolute = 0x1p-1000;
// Covers the extended steps' roundings and those of the bound itself.
constexpr double kSlack = 1.01;

// Four doubles at a time.
namespace avx2 {

#define SIMD MONDORAY_AVX2_FMA
constexpr int kLanes = 4;
using D = __m256d;
using F = __m128;
using Doubt = __m128i;  // nonzero where the lane is in doubt

SIMD inline D Set1(double v) { return _mm256_set1_pd(v); }
SIMD inline D Zero() { return _mm256_setzero_pd(); }
SIMD inline D Add(D a, D b) { return _mm256_add_pd(a, b); }
SIMD inline D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
SIMD inline D MulAdd(D a, D b, D c) { return _mm256_fmadd_pd(a, b, c); }
SIMD inline D Max(D a, D b) { return _mm256_max_pd(a, b); }
SIMD inline D Abs(D v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
SIMD inline D LoadD(const double* p) { return _mm256_loadu_pd(p); }
SIMD inline F LoadF(const float* p) { return _mm_loadu_ps(p); }
SIMD inline void StoreF(float* p, F v) { _mm_storeu_ps(p, v); }
SIMD inline D ToD(F v) { return _mm256_cvtps_pd(v); }
SIMD inline F ToF(D v) { return _mm256_cvtpd_ps(v); }
SIMD inline D KeepWherePositive(D test, D v) { return _mm256_and_pd(_mm256_cmp_pd(test, Zero(), _CMP_GT_OQ), v); }
SIMD inline Doubt NoDoubt() { return _mm_setzero_si128(); }
SIMD inline Doubt Or(Doubt a, Doubt b) { return _mm_or_si128(a, b); }
// The lanes whose single at value - bound and value + bound differ.
SIMD inline Doubt InDoubt(D value, D bound) {
  return _mm_xor_si128(_mm_castps_si128(ToF(_mm256_sub_pd(value, bound))), _mm_castps_si128(ToF(Add(value, bound))));
}
SIMD inline unsigned Lanes(Doubt d) {
  return ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(d, _mm_setzero_si128())))) & 0xF;
}

#include "tonal/recursive_gaussian_simd.inc"
#undef SIMD

}  // namespace avx2

// Eight doubles at a time.
namespace avx512 {

#define SIMD MONDORAY_AVX512
constexpr int kLanes = 8;
using D = __m512d;
using F = __m256;
using Doubt = __m256i;  // nonzero where the lane is in doubt

SIMD inline D Set1(double v) { return _mm512_set1_pd(v); }
SIMD inline D Zero() { return _mm512_setzero_pd(); }
SIMD inline D Add(D a, D b) { return _mm512_add_pd(a, b); }
SIMD inline D Mul(D a, D b) { return _mm512_mul_pd(a, b); }
SIMD inline D MulAdd(D a, D b, D c) { return _mm512_fmadd_pd(a, b, c); }
SIMD inline D Max(D a, D b) { return _mm512_max_pd(a, b); }
SIMD inline D Abs(D v) { return _mm512_abs_pd(v); }
SIMD inline D LoadD(const double* p) { return _mm512_loadu_pd(p); }
SIMD inline F LoadF(const float* p) { return _mm256_loadu_ps(p); }
SIMD inline void StoreF(float* p, F v) { _mm256_storeu_ps(p, v); }
// The zero-masked conversions: the plain ones trip a warning in the compiler's own header.
SIMD inline D ToD(F v) { return _mm512_maskz_cvtps_pd(0xFF, v); }
SIMD inline F ToF(D v) { return _mm512_maskz_cvtpd_ps(0xFF, v); }
SIMD inline D KeepWherePositive(D test, D v) { return _mm512_maskz_mov_pd(_mm512_cmp_pd_mask(test, Zero(), _CMP_GT_OQ), v); }
SIMD inline Doubt NoDoubt() { return _mm256_setzero_si256(); }
SIMD inline Doubt Or(Doubt a, Doubt b) { return _mm256_or_si256(a, b); }
SIMD inline Doubt InDoubt(D value, D bound) {
  return _mm256_xor_si256(_mm256_castps_si256(ToF(_mm512_sub_pd(value, bound))), _mm256_castps_si256(ToF(Add(value, bound))));
}
SIMD inline unsigned Lanes(Doubt d) {
  return ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(d, _mm256_setzero_si256())))) &
         0xFF;
}

#include "tonal/recursive_gaussian_simd.inc"
#undef SIMD

}  // namespace avx512

}  // namespace

bool HaveVectorKernels() { return HaveAvx2Fma(); }

bool HaveEightLanes() { return HaveAvx512(); }

int VectorRows(const RecursiveGaussian& k, const float* const* x, float* const* out, int rows, int n, Width width) {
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
  if (width == Width::Widest && HaveEightLanes())
    for (; r + 8 <= rows; r += 8) redo(r, avx512::RowGroup<1>(t, x + r, out + r, n, inputs.data(), values.data()));
  for (; r + 8 <= rows; r += 8) redo(r, avx2::RowGroup<2>(t, x + r, out + r, n, inputs.data(), values.data()));
  for (; r + 4 <= rows; r += 4) redo(r, avx2::RowGroup<1>(t, x + r, out + r, n, inputs.data(), values.data()));
  if (r < rows) ExactRows(k, x + r, out + r, rows - r, n);
  return redone;
}

int64_t VectorColumns(const RecursiveGaussian& k, FloatPlane& plane, double add, int x1, int x2,
                      const std::function<void()>& rowDone, const std::function<void(int y)>& finished, Width width) {
  if (!HaveVectorKernels()) {
    ExactColumns(k, plane, add, x1, x2, rowDone, finished);
    return int64_t{plane.Height()} * (x2 - x1);
  }
  if (width == Width::Widest && HaveEightLanes()) return avx512::Columns(TermsOf(k), plane, add, x1, x2, rowDone, finished);
  return avx2::Columns(TermsOf(k), plane, add, x1, x2, rowDone, finished);
}

int64_t VectorForwardRows(const RecursiveGaussian& k, float* const* rows, int count, const float* w1, const float* w2,
                          const float* w3, int width, Width lanes) {
  const Terms t = TermsOf(k);
  if (!HaveVectorKernels()) {
    ExactForwardRows(t, rows, count, w1, w2, w3, width);
    return int64_t{count} * width;
  }
  if (lanes == Width::Widest && HaveEightLanes()) return avx512::ForwardRows(t, rows, count, w1, w2, w3, width);
  return avx2::ForwardRows(t, rows, count, w1, w2, w3, width);
}

int64_t VectorBackwardRows(const RecursiveGaussian& k, float* const* rows, int count, float** y, double add, int width,
                           Width lanes) {
  const Terms t = TermsOf(k);
  if (!HaveVectorKernels()) {
    ExactBackwardRows(t, rows, count, y, add, width);
    return int64_t{count} * width;
  }
  if (lanes == Width::Widest && HaveEightLanes()) return avx512::BackwardRows(t, rows, count, y, add, width);
  return avx2::BackwardRows(t, rows, count, y, add, width);
}

}  // namespace mondoray::gaussian
