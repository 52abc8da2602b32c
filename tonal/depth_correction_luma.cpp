#include "tonal/depth_correction_luma.h"

#include <array>

#include "engine/cpu_features.h"
#include "engine/grey_weights.h"
#include "engine/numeric.h"
#include "engine/vector_intrinsics.h"

namespace mondoray {

namespace {

uint8_t ExactLuma(int r, int g, int b) {
  return ClampByte(Trunc(r * kDepthLuma.red + g * kDepthLuma.green + b * kDepthLuma.blue));
}

constexpr GreyWeights<int> kThousandths = kDepthLumaThousandths;

struct Greys {
  std::array<uint8_t, 256> luma;
  Greys() {
    for (int v = 0; v < 256; ++v) luma[v] = ExactLuma(v, v, v);
  }
};

}  // namespace

// The extended sum lies within 1e-15 of (299 R + 587 G + 114 B) / 1000, so it can truncate
// differently from the integer quotient only where the division leaves no remainder.
uint8_t DepthLuma(Rgb c) {
  const int n = kThousandths.red * c.r + kThousandths.green * c.g + kThousandths.blue * c.b;
  if (n % 1000 != 0) return static_cast<uint8_t>(n / 1000);
  static const Greys greys;
  return c.r == c.g && c.g == c.b ? greys.luma[c.r] : ExactLuma(c.r, c.g, c.b);
}

namespace {

MONDORAY_AVX2 inline __m128i Pick(__m128i pixels, int k) {
  const auto at = [k](int pixel) { return static_cast<char>(3 * pixel + k); };
  return _mm_shuffle_epi8(pixels, _mm_setr_epi8(at(0), -1, -1, -1, at(1), -1, -1, -1, at(2), -1, -1, -1, at(3), -1, -1, -1));
}

// Four pixels at a time in singles: the weighted sum n is a whole number below 2^18, so every step
// is exact. Its product with the single nearest 1/1000 lies within 2^-23 * 256 of n / 1000, which
// lies at least 0.001 from the next whole number unless it is one: the truncation is exact unless
// n divides evenly, when it may come out one low. Both show in the remainder, 0 or 1000, and those
// pixels go one by one.
MONDORAY_AVX2 int DepthLumaAvx2(const Rgb* px, uint8_t* out, int width) {
  const __m128 wr = _mm_set1_ps(kThousandths.red), wg = _mm_set1_ps(kThousandths.green);
  const __m128 wb = _mm_set1_ps(kThousandths.blue);
  const __m128 thousand = _mm_set1_ps(1000);
  const __m128 thousandth = _mm_set1_ps(0.001f), zero = _mm_setzero_ps();
  int x = 0;
  // A 16-byte load takes the four pixels and a third of the fifth and sixth.
  for (; x + 6 <= width; x += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x));
    const __m128 n = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(Pick(pixels, 2)), wr),
                                           _mm_mul_ps(_mm_cvtepi32_ps(Pick(pixels, 1)), wg)),
                                _mm_mul_ps(_mm_cvtepi32_ps(Pick(pixels, 0)), wb));
    const __m128 q = _mm_round_ps(_mm_mul_ps(n, thousandth), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m128 rest = _mm_sub_ps(n, _mm_mul_ps(q, thousand));
    int even = _mm_movemask_ps(_mm_or_ps(_mm_cmpeq_ps(rest, zero), _mm_cmpeq_ps(rest, thousand)));
    const __m128i whole = _mm_cvttps_epi32(q);
    const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(whole, whole), _mm_setzero_si128()));
    __builtin_memcpy(out + x, &bytes, 4);
    for (; even; even &= even - 1) {
      const int l = __builtin_ctz(static_cast<unsigned>(even));
      out[x + l] = DepthLuma(px[x + l]);
    }
  }
  return x;
}

// Sixteen pixels at a time: the weighted sums n in whole numbers (pairs of 16-bit channels
// multiplied and added), then the same singles as four at a time.
MONDORAY_AVX512_BYTES int DepthLumaAvx512(const Rgb* px, uint8_t* out, int width) {
  // Pixel i's blue and green in the low bytes of 16-bit lanes 2i and 2i + 1, its red in lane 2i.
  alignas(64) uint8_t blueGreen[64], red[64];
  for (int i = 0; i < 16; ++i) {
    blueGreen[4 * i] = static_cast<uint8_t>(3 * i);
    blueGreen[4 * i + 2] = static_cast<uint8_t>(3 * i + 1);
    red[4 * i] = static_cast<uint8_t>(3 * i + 2);
    blueGreen[4 * i + 1] = blueGreen[4 * i + 3] = red[4 * i + 1] = red[4 * i + 2] = red[4 * i + 3] = 0;
  }
  const __m512i blueGreenOrder = _mm512_load_si512(blueGreen), redOrder = _mm512_load_si512(red);
  const __mmask64 pairLow = 0x5555555555555555, firstByte = 0x1111111111111111;
  const __m512i blueGreenWeights = _mm512_set1_epi32(kThousandths.green << 16 | kThousandths.blue);
  const __m512i redWeight = _mm512_set1_epi32(kThousandths.red);
  const __m512 thousand = _mm512_set1_ps(1000), thousandth = _mm512_set1_ps(0.001f), zero = _mm512_setzero_ps();
  int x = 0;
  // A 64-byte load takes the sixteen pixels and a third of the next six.
  for (; x + 22 <= width; x += 16) {
    const __m512i pixels = _mm512_loadu_si512(px + x);
    const __m512i sums = _mm512_add_epi32(
        _mm512_madd_epi16(_mm512_maskz_permutexvar_epi8(pairLow, blueGreenOrder, pixels), blueGreenWeights),
        _mm512_madd_epi16(_mm512_maskz_permutexvar_epi8(firstByte, redOrder, pixels), redWeight));
    const __m512 n = _mm512_cvtepi32_ps(sums);
    const __m512 q = _mm512_roundscale_ps(_mm512_mul_ps(n, thousandth), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m512 rest = _mm512_sub_ps(n, _mm512_mul_ps(q, thousand));
    unsigned even = _mm512_cmp_ps_mask(rest, zero, _CMP_EQ_OQ) | _mm512_cmp_ps_mask(rest, thousand, _CMP_EQ_OQ);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm512_cvtepi32_epi8(_mm512_cvttps_epi32(q)));
    for (; even; even &= even - 1) {
      const int l = __builtin_ctz(even);
      out[x + l] = DepthLuma(px[x + l]);
    }
  }
  return x;
}

}  // namespace

void DepthLumaRow(const Rgb* px, uint8_t* out, int width) {
  int x = HaveAvx512Bytes() ? DepthLumaAvx512(px, out, width) : 0;
  if (HaveAvx2()) x += DepthLumaAvx2(px + x, out + x, width - x);
  for (; x < width; ++x) out[x] = DepthLuma(px[x]);
}

}  // namespace mondoray
