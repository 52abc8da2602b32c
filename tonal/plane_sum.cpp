#include "tonal/plane_sum.h"

#include <bit>

#include "engine/cpu_features.h"
#include "engine/vector_intrinsics.h"

namespace mondoray {

namespace {

// The rounding steps of a run of 64 values within one binade: x holds the parity each value adds
// (not at ties), ties the values that end half a unit above a whole one, tieParity the parity of
// their whole part. A tie rounds up where the sum before it plus its whole part is odd, leaving it
// even. parity: that of the sum before the first value, then after the last. Returns the ties
// rounded up.
MONDORAY_AVX512_BITS inline int TiesRoundedUp(uint64_t x, uint64_t ties, uint64_t tieParity, uint64_t& parity) {
  uint64_t prefix = x;  // bit i: the parity of the values 0..i add
  for (int shift = 1; shift < 64; shift <<= 1) prefix ^= prefix << shift;
  // Before tie k the sum is even after tie k - 1 (or has the parity given before the first), and
  // x is 0 at a tie: its parity there is prefix at tie k xor prefix at tie k - 1 (or the given).
  const uint64_t atTies = _pext_u64(prefix, ties);
  const uint64_t before = _pdep_u64(atTies << 1 | parity, ties);
  const uint64_t up = (tieParity ^ prefix ^ before) & ties;
  const uint64_t last = prefix >> 63;
  parity = ties ? last ^ (prefix >> (63 - std::countl_zero(ties)) & 1) : parity ^ last;
  return std::popcount(up);
}

MONDORAY_AVX512_BITS bool AddInBinade(const float* values, int count, double& sum) {
  // The sum and every value in units of 2^-31, which all of them are whole multiples of.
  if (!(sum >= 0 && sum < 0x1p31)) return false;
  const int64_t start = static_cast<int64_t>(sum * 0x1p31);
  if (static_cast<double>(start) != sum * 0x1p31) return false;
  // Each step rounds to a multiple of 2^m: none below 2^53 units.
  const int m = start < (int64_t{1} << 53) ? 0 : 63 - std::countl_zero(static_cast<uint64_t>(start)) - 52;
  const __m512 scale = _mm512_set1_ps(0x1p31f), zero = _mm512_setzero_ps(), least = _mm512_set1_ps(0x1p-8f),
               one = _mm512_set1_ps(1);
  const __m128i shift = _mm_cvtsi32_si128(m);
  const __m512i low = _mm512_set1_epi32((1 << m) - 1), half = _mm512_set1_epi32(m > 0 ? 1 << (m - 1) : -1),
                unit = _mm512_set1_epi32(1);
  __m512i units = _mm512_setzero_si512(), wholes = _mm512_setzero_si512();  // 8 sums of 64 bits each
  int64_t ups = 0;
  uint64_t parity = static_cast<uint64_t>(start >> m) & 1, x = 0, ties = 0, tieParity = 0;
  for (int i = 0; i < count; i += 16) {
    const __mmask16 lanes = count - i >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << (count - i)) - 1);
    const __m512 v = _mm512_maskz_loadu_ps(lanes, values + i);
    // Only 0 and values from 2^-8 to 1 are sure to be whole multiples of 2^-31 units.
    const __mmask16 fits = _mm512_cmp_ps_mask(v, zero, _CMP_EQ_OQ) |
                           (_mm512_cmp_ps_mask(v, least, _CMP_GE_OQ) & _mm512_cmp_ps_mask(v, one, _CMP_LE_OQ));
    if ((fits & lanes) != lanes) return false;
    const __m512i q = _mm512_cvttps_epu32(_mm512_mul_ps(v, scale));
    units = _mm512_add_epi64(units, _mm512_add_epi64(_mm512_cvtepu32_epi64(_mm512_castsi512_si256(q)),
                                                     _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(q, 1))));
    if (m == 0) continue;
    const __m512i whole = _mm512_srl_epi32(q, shift), rest = _mm512_and_si512(q, low);
    const __mmask16 up = _mm512_cmpgt_epu32_mask(rest, half), tie = _mm512_cmpeq_epi32_mask(rest, half);
    const __mmask16 odd = _mm512_test_epi32_mask(whole, unit);
    wholes = _mm512_add_epi64(wholes, _mm512_add_epi64(_mm512_cvtepu32_epi64(_mm512_castsi512_si256(whole)),
                                                       _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(whole, 1))));
    ups += std::popcount(static_cast<unsigned>(up));
    const int at = i & 63;
    x |= static_cast<uint64_t>(static_cast<uint16_t>((odd ^ up) & ~tie)) << at;
    ties |= static_cast<uint64_t>(static_cast<uint16_t>(tie)) << at;
    tieParity |= static_cast<uint64_t>(static_cast<uint16_t>(odd & tie)) << at;
    if (at == 48 || i + 16 >= count) {
      ups += TiesRoundedUp(x, ties, tieParity, parity);
      x = ties = tieParity = 0;
    }
  }
  const int64_t added = _mm512_reduce_add_epi64(units);
  // Every partial sum must stay in the binade: below its end even if every step rounded up.
  const int64_t most = start + added + (m > 0 ? int64_t{count} << m : 0);
  if (most >= int64_t{1} << (53 + m)) return false;
  const int64_t end = m == 0 ? start + added : ((start >> m) + _mm512_reduce_add_epi64(wholes) + ups) << m;
  sum = static_cast<double>(end) * 0x1p-31;
  return true;
}

}  // namespace

bool AddRowInBinade(const float* values, int count, double& sum) {
  return HaveAvx512Bits() && AddInBinade(values, count, sum);
}

}  // namespace mondoray
