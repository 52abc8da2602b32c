#include "tonal/grey_mix_kernel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/cpu_features.h"

namespace mondoray {

namespace {

// The mix in singles, so that the compiler runs it over eight pixels at once where the processor
// has AVX2; compiled for plain x86-64 too, with the same results (single additions,
// multiplications, divisions and conversions, exact in either, no fused forms).
// Branch-free throughout: whole-number minima and sign-bit masks where a comparison of singles or
// a guarded division would stop the compiler.
template <bool kHues>
inline __attribute__((always_inline)) int64_t MixSinglesBody(const MixKernelTables& t, const uint8_t* __restrict bgr,
                                                             const float* __restrict stops, int count,
                                                             uint8_t* __restrict grey) {
  int64_t clipped = 0;
  // In chunks whose channels are first taken apart into rows of their own: the compiler then
  // reads them a vector at a time instead of a byte at a time.
  constexpr int kChunk = 64;
  int32_t reds[kChunk], greens[kChunk], blues[kChunk];
  for (int start = 0; start < count; start += kChunk) {
  const int n = std::min(kChunk, count - start);
  const uint8_t* chunk = bgr + 3 * static_cast<ptrdiff_t>(start);
  for (int i = 0; i < n; ++i) blues[i] = chunk[3 * i], greens[i] = chunk[3 * i + 1], reds[i] = chunk[3 * i + 2];
  const float* chunkStops = kHues ? stops + start : nullptr;
  uint8_t* chunkGrey = grey + start;
  for (int i = 0; i < n; ++i) {
    const int b = blues[i], g = greens[i], r = reds[i];
    float y = (t.red[r] + t.green[g]) + t.blue[b];
    if constexpr (kHues) {
      const int max = std::max(std::max(r, g), b), min = std::min(std::min(r, g), b);
      // The saturation's weight: smoothstep of min(2 S, 1), S = C / M; 0 for a neutral pixel.
      const float s = static_cast<float>(std::min(2 * (max - min), max)) /
                      static_cast<float>(max + (((max - 1) >> 31) & 1));
      const float weight = s * s * (3.0f - 2.0f * s);
      // Rounded to a step of the powers' table, half up: the product lies within +-kMaxStopStep.
      const float step = chunkStops[i] * weight + (static_cast<float>(kMixMaxStopStep) + 0.5f);
      // 2^(q / 4096) as 2^(f / 4096) from a table of 4096 (in the first-level cache) times 2^n, q =
      // 4096 n + f, the power of two added to the exponent's bits.
      const int q = static_cast<int>(step) - kMixMaxStopStep;
      const int f = q & 4095, n = q >> 12;
      const float power = __builtin_bit_cast(float, __builtin_bit_cast(int32_t, t.powers[f]) + (n << 23));
      y = y * power;
    }
    const int neutral = (((r ^ g) | (g ^ b)) - 1) >> 31;  // all ones for R = G = B
    clipped += (static_cast<int>(y < 0.0f) | static_cast<int>(y > 1.0f)) & ~neutral;
    // The cells below 0 and from 1 on hold 0 and white: the compare then gives 0 and 255.
    const int cell = std::min(std::max(static_cast<int>(y * 4096.0f), 0), 4095);
    const int below = t.below[cell];
    const int encoded = below + static_cast<int>(y >= t.steps[below + 1]);
    // A neutral pixel keeps its value whatever the mix: its gain is 1 and lin(v) encodes as v.
    chunkGrey[i] = static_cast<uint8_t>((encoded & ~neutral) | (g & neutral));
  }
  }
  return clipped;
}

template <bool kHues>
__attribute__((flatten)) int64_t MixSinglesPlain(const MixKernelTables& t, const uint8_t* bgr, const float* stops, int count,
                                                 uint8_t* grey) {
  return MixSinglesBody<kHues>(t, bgr, stops, count, grey);
}

template <bool kHues>
MONDORAY_AVX2 __attribute__((flatten)) int64_t MixSinglesAvx2(const MixKernelTables& t, const uint8_t* bgr, const float* stops,
                                                              int count, uint8_t* grey) {
  return MixSinglesBody<kHues>(t, bgr, stops, count, grey);
}

inline __attribute__((always_inline)) void SpreadBody(const uint16_t* __restrict blocks, const float* __restrict table,
                                                     int width, float* __restrict half, float* __restrict out) {
  const int n = (width + 1) / 2;
  for (int k = 0; k < n; ++k) half[k] = table[blocks[k]];
  for (int k = 0; k < width / 2; ++k) out[2 * k] = half[k], out[2 * k + 1] = half[k];
  if (width % 2) out[width - 1] = half[width / 2];
}

__attribute__((flatten)) void SpreadPlain(const uint16_t* blocks, const float* table, int width, float* half, float* out) {
  SpreadBody(blocks, table, width, half, out);
}

MONDORAY_AVX2 __attribute__((flatten)) void SpreadAvx2(const uint16_t* blocks, const float* table, int width, float* half,
                                                       float* out) {
  SpreadBody(blocks, table, width, half, out);
}

}  // namespace

void SpreadBlockValues(bool avx2, const uint16_t* blocks, const float* table, int width, float* half, float* out) {
  (avx2 ? SpreadAvx2 : SpreadPlain)(blocks, table, width, half, out);
}

int64_t MixSingles(bool avx2, const MixKernelTables& t, const uint8_t* bgr, const float* stops, int count, uint8_t* grey) {
  if (stops) return avx2 ? MixSinglesAvx2<true>(t, bgr, stops, count, grey) : MixSinglesPlain<true>(t, bgr, stops, count, grey);
  return avx2 ? MixSinglesAvx2<false>(t, bgr, stops, count, grey) : MixSinglesPlain<false>(t, bgr, stops, count, grey);
}

}  // namespace mondoray
