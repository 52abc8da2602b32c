/*
 * Computes the local adaptation l * (1 + a) / (l + a) in place over a row of blurred values a. The
 * levels l are given either as singles or as luma bytes looked up in a 256-entry table. Both
 * AdaptRow overloads run an AVX-512 pass over groups of eight, then an AVX2 pass over groups of
 * four, then AdaptOne on the rest. The vector kernels form the quotient in doubles and hand any
 * lane close to a rounding midpoint back to AdaptOne, so they give the same single as the scalar
 * path.
 */
#include "tonal/depth_correction_adapt.h"

#include <bit>

#include "engine/cpu_features.h"
#include "engine/vector_intrinsics.h"

namespace mondoray {

// In doubles the quotient lands within 2^-51 of the extended one (every step is exact or rounded
// once, without cancellation), so both round to the same single unless the double lies next to the
// midpoint of two singles; those values are formed in extended.
float AdaptOne(float l, float a) {
  const double s = static_cast<double>(l) + a;
  // A sum that is zero, negative or NaN yields 0 instead of being divided by; the vector kernels
  // zero the same lanes.
  if (!(s > 0)) return 0.0f;
  const double q = l * (1 + static_cast<double>(a)) / s;
  // The low 29 bits of a double's mantissa are the ones a conversion to single drops; subtracting
  // 0x10000000, half their range, gives the distance from the midpoint between two singles.
  const int64_t below = static_cast<int64_t>(std::bit_cast<uint64_t>(q) & 0x1FFFFFFF) - 0x10000000;
  // More than 16 units from that midpoint, the double rounds to the same single as the extended
  // quotient would.
  if (below < -16 || below > 16) return static_cast<float>(q);
  return static_cast<float>(l * (1 + static_cast<long double>(a)) / (static_cast<long double>(l) + a));
}

namespace {

// Four values: the quotient as AdaptOne forms it in doubles, the lanes next to a midpoint redone.
MONDORAY_AVX2 inline void AdaptFour(__m128 lSingles, float* a) {
  const __m256d l = _mm256_cvtps_pd(lSingles), blurred = _mm256_cvtps_pd(_mm_loadu_ps(a));
  const __m256d s = _mm256_add_pd(l, blurred);
  // positive is false for a sum at or below zero and for NaN; those lanes are zeroed at the store
  // and never redone.
  const __m256d positive = _mm256_cmp_pd(s, _mm256_setzero_pd(), _CMP_GT_OQ);
  const __m256d q = _mm256_div_pd(_mm256_mul_pd(l, _mm256_add_pd(_mm256_set1_pd(1), blurred)), s);
  const __m256i below = _mm256_sub_epi64(_mm256_and_si256(_mm256_castpd_si256(q), _mm256_set1_epi64x(0x1FFFFFFF)),
                                         _mm256_set1_epi64x(0x10000000));
  // near holds the lanes whose below lies in -16..16, the same window as AdaptOne's test.
  const __m256i near = _mm256_and_si256(_mm256_cmpgt_epi64(below, _mm256_set1_epi64x(-17)),
                                        _mm256_cmpgt_epi64(_mm256_set1_epi64x(17), below));
  const int doubt = _mm256_movemask_pd(_mm256_and_pd(_mm256_castsi256_pd(near), positive));
  alignas(16) float blurredCopy[4];
  // The blurred inputs are copied before the store overwrites a, since the lanes redone afterwards
  // need them.
  if (doubt) _mm_store_ps(blurredCopy, _mm_loadu_ps(a));
  _mm_storeu_ps(a, _mm256_cvtpd_ps(_mm256_and_pd(q, positive)));
  if (doubt) {
    alignas(16) float levels[4];
    _mm_store_ps(levels, lSingles);
    for (int i = 0; i < 4; ++i)
      if (doubt >> i & 1) a[i] = AdaptOne(levels[i], blurredCopy[i]);
  }
}

MONDORAY_AVX2 int AdaptSinglesAvx2(const float* l, float* a, int n) {
  int x = 0;
  // Returns how many values it handled, a multiple of four; the caller finishes the rest.
  for (; x + 4 <= n; x += 4) AdaptFour(_mm_loadu_ps(l + x), a + x);
  return x;
}

MONDORAY_AVX2 int AdaptLumaAvx2(const uint8_t* luma, const float* levels, float* a, int n) {
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    // Four loads beat a gather on the processors at hand.
    AdaptFour(_mm_setr_ps(levels[luma[x]], levels[luma[x + 1]], levels[luma[x + 2]], levels[luma[x + 3]]), a + x);
  }
  return x;
}

// Eight values at a time, as four at a time.
MONDORAY_AVX512 inline void AdaptEight(__m256 lSingles, float* a) {
  const __m512d l = _mm512_cvtps_pd(lSingles), blurred = _mm512_cvtps_pd(_mm256_loadu_ps(a));
  const __m512d s = _mm512_add_pd(l, blurred);
  const __mmask8 positive = _mm512_cmp_pd_mask(s, _mm512_setzero_pd(), _CMP_GT_OQ);
  const __m512d q = _mm512_div_pd(_mm512_mul_pd(l, _mm512_add_pd(_mm512_set1_pd(1), blurred)), s);
  const __m512i below = _mm512_sub_epi64(_mm512_and_epi64(_mm512_castpd_si512(q), _mm512_set1_epi64(0x1FFFFFFF)),
                                         _mm512_set1_epi64(0x10000000));
  const __mmask8 doubt = _mm512_cmpgt_epi64_mask(below, _mm512_set1_epi64(-17)) &
                         _mm512_cmpgt_epi64_mask(_mm512_set1_epi64(17), below) & positive;
  alignas(32) float blurredCopy[8];
  if (doubt) _mm256_store_ps(blurredCopy, _mm256_loadu_ps(a));
  // maskz_mov zeroes the lanes whose sum is not positive, as the AVX2 kernel's and does.
  _mm256_storeu_ps(a, _mm512_cvtpd_ps(_mm512_maskz_mov_pd(positive, q)));
  if (doubt) {
    alignas(32) float levels[8];
    _mm256_store_ps(levels, lSingles);
    for (int i = 0; i < 8; ++i)
      if (doubt >> i & 1) a[i] = AdaptOne(levels[i], blurredCopy[i]);
  }
}

MONDORAY_AVX512 int AdaptSinglesAvx512(const float* l, float* a, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) AdaptEight(_mm256_loadu_ps(l + x), a + x);
  return x;
}

MONDORAY_AVX512 int AdaptLumaAvx512(const uint8_t* luma, const float* levels, float* a, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const uint8_t* y = luma + x;
    AdaptEight(_mm256_setr_ps(levels[y[0]], levels[y[1]], levels[y[2]], levels[y[3]], levels[y[4]], levels[y[5]],
                              levels[y[6]], levels[y[7]]),
               a + x);
  }
  return x;
}

}  // namespace

void AdaptRow(const float* l, float* a, int n) {
  // With both extensions and n = 13, eight values go through AVX-512, four through AVX2 and one
  // through AdaptOne.
  int x = HaveAvx512() ? AdaptSinglesAvx512(l, a, n) : 0;
  if (HaveAvx2()) x += AdaptSinglesAvx2(l + x, a + x, n - x);
  for (; x < n; ++x) a[x] = AdaptOne(l[x], a[x]);
}

// Works like the overload above, with each level read as levels[luma[x]].
void AdaptRow(const uint8_t* luma, const std::array<float, 256>& levels, float* a, int n) {
  int x = HaveAvx512() ? AdaptLumaAvx512(luma, levels.data(), a, n) : 0;
  if (HaveAvx2()) x += AdaptLumaAvx2(luma + x, levels.data(), a + x, n - x);
  for (; x < n; ++x) a[x] = AdaptOne(levels[luma[x]], a[x]);
}

}  // namespace mondoray
