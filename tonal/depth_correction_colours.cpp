#include "tonal/depth_correction_colours.h"

#include <cmath>

#include "engine/byte_lookup.h"
#include "engine/cpu_features.h"
#include "engine/numeric.h"
#include "engine/vector_intrinsics.h"
#include "tonal/power.h"

namespace mondoray {

namespace {

using Extended = long double;

std::array<uint8_t, 256> GammaTable(double gamma) {
  std::array<uint8_t, 256> table;
  const Extended exponent = 1 / static_cast<Extended>(gamma);
  for (int i = 0; i < 256; ++i) table[i] = ClampByte(Round(Power(static_cast<Extended>(i) / 255, exponent) * 255));
  return table;
}

// Trunc(t * ratio) for a byte t: the product is exact in extended precision; in a double it can
// only round up onto a whole number, which is checked.
inline int TruncProduct(int t, double ratio) {
  const double p = t * ratio;
  int i = static_cast<int>(p);
  if (p == i && i > 0 && t * static_cast<Extended>(ratio) < i) --i;
  return i;
}

// A saturated channel is decided without the extended sum unless its value lies within this of
// a tie (2^-28; the quick sums land within 1e-9 of the extended one).
constexpr int64_t kFixedMargin = 16;  // in the fixed point of 32 fractional bits
constexpr double kMargin = 0x1p-28;

std::array<double, 256> AsDoubles(const std::array<uint8_t, 256>& table) {
  std::array<double, 256> wide;
  for (size_t i = 0; i < 256; ++i) wide[i] = table[i];
  return wide;
}

}  // namespace

DepthColours::DepthColours(double gamma, int saturation, const std::array<float, 256>& levels)
    : t22_(GammaTable(2.2)), tg_(GammaTable(gamma)), s_(static_cast<double>(static_cast<Extended>(saturation) / 100)) {
  t22_[0] = 1;  // a divisor below
  // L * 255 is exact in a double.
  for (int y = 0; y < 256; ++y) base_[y] = t22_[ClampByte(static_cast<int>(static_cast<double>(levels[y]) * 255))];
  const double s = s_;
  const double weight[3][3] = {{0.7 * s + 0.3, 0.59 - 0.59 * s, 0.11 - 0.11 * s},
                               {0.3 - 0.3 * s, 0.41 * s + 0.59, 0.11 - 0.11 * s},
                               {0.3 - 0.3 * s, 0.59 - 0.59 * s, 0.89 * s + 0.11}};
  for (int o = 0; o < 3; ++o)
    for (int i = 0; i < 3; ++i) {
      weight_[o][i] = weight[o][i];
      for (int v = 0; v < 256; ++v) part_[o][i][v] = std::llround(v * weight[o][i] * 0x1p32);
    }
  t22Double_ = AsDoubles(t22_);
  tgDouble_ = AsDoubles(tg_);
  baseDouble_ = AsDoubles(base_);
}

// Each channel c' = TG[Trunc(T22[c] * ratio)], ratio = (L2 * 255) / T22[Trunc(L * 255)] held as a
// double. L2 * 255 has at most 32 significant bits and the base 8, so their quotient cannot lie
// within 2^-64 of the midpoint of two doubles without being that midpoint: dividing in doubles
// rounds as extended precision does before its value is held as a double.
Rgb DepthColours::Rebuilt(Rgb c, uint8_t luma, float adapted) const {
  const double ratio = static_cast<double>(adapted) * 255 / base_[luma];
  const auto channel = [&](uint8_t v) { return tg_[ClampByte(TruncProduct(t22_[v], ratio))]; };
  return {channel(c.b), channel(c.g), channel(c.r)};
}

// Each channel becomes Round(difference * s + Yw), Yw = R * 0.3 + G * 0.59 + B * 0.11, with the
// differences held as doubles. The value is summed from per-channel tables in fixed point; it
// lands within 1e-9 of the extended one, so the rounding agrees unless the value lies next to a
// tie; those pixels are done in extended.
Rgb DepthColours::Saturated(Rgb c) const {
  int out[3];
  for (int o = 0; o < 3; ++o) {
    const int64_t v = part_[o][0][c.r] + part_[o][1][c.g] + part_[o][2][c.b];
    const int64_t fromTie = (v & 0xFFFFFFFF) - 0x80000000;
    if (fromTie > -kFixedMargin && fromTie < kFixedMargin) return SaturatedExactly(c);
    out[o] = static_cast<int>((v + 0x80000000) >> 32);
  }
  return {ClampByte(out[2]), ClampByte(out[1]), ClampByte(out[0])};
}

Rgb DepthColours::SaturatedExactly(Rgb c) const {
  const Extended r = c.r, g = c.g, b = c.b;
  const Extended yw = r * 0.3L + g * 0.59L + b * 0.11L;
  const double dr = static_cast<double>(r * 0.7L - g * 0.59L - b * 0.11L);
  const double dg = static_cast<double>(r * -0.3L + g * 0.41L - b * 0.11L);
  const double db = static_cast<double>(r * -0.3L - g * 0.59L + b * 0.89L);
  const auto channel = [&](double d) { return ClampByte(Round(d * static_cast<Extended>(s_) + yw)); };
  return {channel(db), channel(dg), channel(dr)};
}

Rgb DepthColours::Pixel(Rgb c, uint8_t luma, float adapted) const { return Saturated(Rebuilt(c, luma, adapted)); }

void DepthColours::RowOneByOne(Rgb* px, const uint8_t* luma, const float* adapted, int width) const {
  for (int x = 0; x < width; ++x) px[x] = Pixel(px[x], luma[x], adapted[x]);
}

void DepthColours::Row(Rgb* px, const uint8_t* luma, const float* adapted, int width, Vectors vectors) const {
  int x = 0;
  if (vectors == Vectors::Widest && HaveAvx512Bytes()) x = RowInSixteens(px, luma, adapted, width);
  if (vectors != Vectors::None && HaveAvx2()) x += RowInFours(px + x, luma + x, adapted + x, width - x);
  RowOneByOne(px + x, luma + x, adapted + x, width - x);
}

namespace {

// table[i0..i3]: four loads beat a gather on the processors at hand.
inline __m256d MONDORAY_AVX2 Lookup(const double* table, int i0, int i1, int i2, int i3) {
  return _mm256_setr_pd(table[i0], table[i1], table[i2], table[i3]);
}

}  // namespace

// Four pixels at a time in doubles: the quotient and products are the same doubles as one by one,
// and a pixel whose truncation or rounding could differ from the extended result is done one by
// one afterwards.
MONDORAY_AVX2 int DepthColours::RowInFours(Rgb* px, const uint8_t* luma, const float* adapted, int width) const {
  const __m256d k255 = _mm256_set1_pd(255), zero = _mm256_setzero_pd();
  const __m128i max = _mm_set1_epi32(255);
  const __m256d w00 = _mm256_set1_pd(weight_[0][0]), w01 = _mm256_set1_pd(weight_[0][1]), w02 = _mm256_set1_pd(weight_[0][2]);
  const __m256d w10 = _mm256_set1_pd(weight_[1][0]), w11 = _mm256_set1_pd(weight_[1][1]), w12 = _mm256_set1_pd(weight_[1][2]);
  const __m256d w20 = _mm256_set1_pd(weight_[2][0]), w21 = _mm256_set1_pd(weight_[2][1]), w22 = _mm256_set1_pd(weight_[2][2]);
  const __m256d half = _mm256_set1_pd(0.5), margin = _mm256_set1_pd(kMargin);
  const __m256d signless = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const double *t22 = t22Double_.data(), *tg = tgDouble_.data(), *base = baseDouble_.data();

  // TG[Trunc(T22[c] * ratio)] as a double, and the lanes where the truncation needs the extended
  // product: a product that came out whole and above 0 may have been rounded up onto it.
  const auto rebuild = [&](const uint8_t* channel, __m256d ratio, int& doubt) MONDORAY_AVX2 {
    const __m256d product = _mm256_mul_pd(Lookup(t22, channel[0], channel[3], channel[6], channel[9]), ratio);
    const __m256d truncated = _mm256_round_pd(product, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    doubt |= _mm256_movemask_pd(
        _mm256_and_pd(_mm256_cmp_pd(product, truncated, _CMP_EQ_OQ), _mm256_cmp_pd(product, zero, _CMP_GT_OQ)));
    alignas(16) int32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_min_epi32(_mm256_cvttpd_epi32(truncated), max));
    return Lookup(tg, index[0], index[1], index[2], index[3]);
  };
  // Round(v) limited to 0..255, and the lanes next to a tie.
  const auto saturate = [&](__m256d v, int& doubt) MONDORAY_AVX2 {
    const __m256d fromTie = _mm256_and_pd(_mm256_sub_pd(_mm256_sub_pd(v, _mm256_floor_pd(v)), half), signless);
    doubt |= _mm256_movemask_pd(_mm256_cmp_pd(fromTie, margin, _CMP_LT_OQ));
    const __m128i rounded = _mm256_cvtpd_epi32(_mm256_round_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    return _mm_max_epi32(_mm_min_epi32(rounded, max), _mm_setzero_si128());
  };

  int x = 0;
  // A 16-byte load takes the four pixels and a third of the fifth and sixth.
  for (; x + 6 <= width; x += 4) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(px + x);
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m256d divisor = Lookup(base, luma[x], luma[x + 1], luma[x + 2], luma[x + 3]);
    const __m256d ratio = _mm256_div_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(adapted + x)), k255), divisor);

    int doubt = 0;  // a bit for each pixel to be done one by one
    const __m256d b = rebuild(bytes, ratio, doubt);
    const __m256d g = rebuild(bytes + 1, ratio, doubt);
    const __m256d r = rebuild(bytes + 2, ratio, doubt);
    const auto weighted = [&](__m256d wr, __m256d wg, __m256d wb) MONDORAY_AVX2 {
      return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(wr, r), _mm256_mul_pd(wg, g)), _mm256_mul_pd(wb, b));
    };
    const __m128i outR = saturate(weighted(w00, w01, w02), doubt);
    const __m128i outG = saturate(weighted(w10, w11, w12), doubt);
    const __m128i outB = saturate(weighted(w20, w21, w22), doubt);

    const __m128i joined = _mm_or_si128(outB, _mm_or_si128(_mm_slli_epi32(outG, 8), _mm_slli_epi32(outR, 16)));
    const __m128i packed = _mm_shuffle_epi8(joined, pack);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), packed);
    const int last = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
    __builtin_memcpy(bytes + 8, &last, 4);

    if (doubt) {
      alignas(16) uint8_t original[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(original), pixels);
      for (int l = 0; l < 4; ++l)
        if (doubt >> l & 1) {
          const Rgb c{original[3 * l], original[3 * l + 1], original[3 * l + 2]};
          px[x + l] = Pixel(c, luma[x + l], adapted[x + l]);
        }
    }
  }
  return x;
}

namespace {

// Bytes 16 * group .. 16 * group + 15 of v as doubles: pixels 0-7 and 8-15 of one channel.
MONDORAY_AVX512_BYTES inline void AsDoubles(__m512i v, int group, __m512d& low, __m512d& high) {
  __m128i bytes;
  switch (group) {  // the part to extract must be a constant
    case 1: bytes = _mm512_extracti32x4_epi32(v, 1); break;
    case 2: bytes = _mm512_extracti32x4_epi32(v, 2); break;
    default: bytes = _mm512_castsi512_si128(v); break;
  }
  const __m512i ints = _mm512_cvtepu8_epi32(bytes);
  low = _mm512_cvtepi32_pd(_mm512_castsi512_si256(ints));
  high = _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(ints, 1));
}

// Whole doubles 0..255 of pixels 0-7 and 8-15 as 16 bytes.
MONDORAY_AVX512_BYTES inline __m128i AsBytes(__m512d low, __m512d high) {
  const __m512i ints = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvttpd_epi32(low)), _mm512_cvttpd_epi32(high), 1);
  return _mm512_cvtepi32_epi8(ints);
}

MONDORAY_AVX512_BYTES inline __m512i Planes(__m128i blue, __m128i green, __m128i red) {
  __m512i v = _mm512_castsi128_si512(blue);
  v = _mm512_inserti32x4(v, green, 1);
  return _mm512_inserti32x4(v, red, 2);
}

}  // namespace

// Sixteen pixels at a time: the table lookups run 64 bytes at once on the planes of blue, green
// and red, the arithmetic in doubles exactly as four at a time.
MONDORAY_AVX512_BYTES int DepthColours::RowInSixteens(Rgb* px, const uint8_t* luma, const float* adapted,
                                                       int width) const {
  const ByteLookup t22 = ByteLookupOf(t22_), tg = ByteLookupOf(tg_), base = ByteLookupOf(base_);
  alignas(64) uint8_t toPlanes[64], toPixels[64];
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 3; ++k) {
      toPlanes[16 * k + i] = static_cast<uint8_t>(3 * i + k);
      toPixels[3 * i + k] = static_cast<uint8_t>(16 * k + i);
    }
  for (int i = 48; i < 64; ++i) toPlanes[i] = toPixels[i] = static_cast<uint8_t>(i);
  const __m512i planeOrder = _mm512_load_si512(toPlanes), pixelOrder = _mm512_load_si512(toPixels);
  const __m512d k255 = _mm512_set1_pd(255), zero = _mm512_setzero_pd(), half = _mm512_set1_pd(0.5);
  const __m512d margin = _mm512_set1_pd(kMargin), top = _mm512_set1_pd(255);
  __m512d w[3][3];
  for (int o = 0; o < 3; ++o)
    for (int i = 0; i < 3; ++i) w[o][i] = _mm512_set1_pd(weight_[o][i]);

  int x = 0;
  // A 64-byte load takes the sixteen pixels and a third of the next six.
  for (; x + 22 <= width; x += 16) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(px + x);
    const __m512i pixels = _mm512_loadu_si512(bytes);
    const __m512i planes = _mm512_permutexvar_epi8(planeOrder, pixels);
    const __m512i lumas = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)));
    __m512d divisorLow, divisorHigh;
    AsDoubles(Look(base, lumas), 0, divisorLow, divisorHigh);
    const __m512d ratioLow = _mm512_div_pd(_mm512_mul_pd(_mm512_cvtps_pd(_mm256_loadu_ps(adapted + x)), k255), divisorLow);
    const __m512d ratioHigh =
        _mm512_div_pd(_mm512_mul_pd(_mm512_cvtps_pd(_mm256_loadu_ps(adapted + x + 8)), k255), divisorHigh);

    // TG[Trunc(T22[c] * ratio)]; a product that came out whole and above 0 may have been rounded
    // up onto it, and its pixel goes one by one.
    uint32_t doubt = 0;
    const __m512i t22Planes = Look(t22, planes);
    __m128i truncated[3];
    for (int k = 0; k < 3; ++k) {
      __m512d low, high;
      AsDoubles(t22Planes, k, low, high);
      const __m512d productLow = _mm512_mul_pd(low, ratioLow), productHigh = _mm512_mul_pd(high, ratioHigh);
      const __m512d truncLow = _mm512_roundscale_pd(productLow, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
      const __m512d truncHigh = _mm512_roundscale_pd(productHigh, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
      doubt |= _mm512_cmp_pd_mask(productLow, truncLow, _CMP_EQ_OQ) & _mm512_cmp_pd_mask(productLow, zero, _CMP_GT_OQ);
      doubt |= static_cast<uint32_t>(_mm512_cmp_pd_mask(productHigh, truncHigh, _CMP_EQ_OQ) &
                                     _mm512_cmp_pd_mask(productHigh, zero, _CMP_GT_OQ))
               << 8;
      truncated[k] = AsBytes(_mm512_min_pd(truncLow, top), _mm512_min_pd(truncHigh, top));
    }
    const __m512i rebuilt = Look(tg, Planes(truncated[0], truncated[1], truncated[2]));

    // Saturation: Round(v) limited to 0..255; a value next to a tie sends its pixel one by one.
    __m512d channel[3][2];  // blue, green, red; pixels 0-7, 8-15
    for (int k = 0; k < 3; ++k) AsDoubles(rebuilt, k, channel[k][0], channel[k][1]);
    __m128i out[3];  // blue, green, red
    for (int o = 0; o < 3; ++o) {  // red, green, blue
      __m512d rounded[2];
      for (int h = 0; h < 2; ++h) {
        const __m512d v = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(w[o][0], channel[2][h]), _mm512_mul_pd(w[o][1], channel[1][h])),
                                        _mm512_mul_pd(w[o][2], channel[0][h]));
        const __m512d fromTie =
            _mm512_abs_pd(_mm512_sub_pd(_mm512_sub_pd(v, _mm512_roundscale_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)), half));
        doubt |= static_cast<uint32_t>(_mm512_cmp_pd_mask(fromTie, margin, _CMP_LT_OQ)) << (8 * h);
        rounded[h] = _mm512_min_pd(_mm512_max_pd(_mm512_roundscale_pd(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC), zero), top);
      }
      out[2 - o] = AsBytes(rounded[0], rounded[1]);
    }
    // Plain stores of 32 and 16 bytes: a masked store costs far more on some processors.
    const __m512i result = _mm512_permutexvar_epi8(pixelOrder, Planes(out[0], out[1], out[2]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), _mm512_castsi512_si256(result));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 32), _mm512_extracti32x4_epi32(result, 2));

    if (doubt) {
      alignas(64) uint8_t original[64];
      _mm512_store_si512(original, pixels);
      for (int l = 0; l < 16; ++l)
        if (doubt >> l & 1) {
          const Rgb c{original[3 * l], original[3 * l + 1], original[3 * l + 2]};
          px[x + l] = Pixel(c, luma[x + l], adapted[x + l]);
        }
    }
  }
  return x;
}

}  // namespace mondoray
