#include "tonal/grey_mix_kernel.h"

#include <algorithm>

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
  for (int i = 0; i < count; ++i) {
    const int b = bgr[3 * i], g = bgr[3 * i + 1], r = bgr[3 * i + 2];
    float y = (t.red[r] + t.green[g]) + t.blue[b];
    if constexpr (kHues) {
      const int max = std::max(std::max(r, g), b), min = std::min(std::min(r, g), b);
      // The saturation's weight: smoothstep of min(2 S, 1), S = C / M; 0 for a neutral pixel.
      const float s = static_cast<float>(std::min(2 * (max - min), max)) /
                      static_cast<float>(max + (((max - 1) >> 31) & 1));
      const float weight = s * s * (3.0f - 2.0f * s);
      // Rounded to a step of the powers' table, half up: the product lies within +-kMaxStopStep.
      const float step = stops[i] * weight + (static_cast<float>(kMixMaxStopStep) + 0.5f);
      y = y * t.powers[static_cast<int>(step)];
    }
    const int neutral = (((r ^ g) | (g ^ b)) - 1) >> 31;  // all ones for R = G = B
    clipped += (static_cast<int>(y < 0.0f) | static_cast<int>(y > 1.0f)) & ~neutral;
    // The cells below 0 and from 1 on hold 0 and white: the compare then gives 0 and 255.
    const int cell = std::min(std::max(static_cast<int>(y * 4096.0f), 0), 4095);
    const int below = t.below[cell];
    const int encoded = below + static_cast<int>(y >= t.steps[below + 1]);
    // A neutral pixel keeps its value whatever the mix: its gain is 1 and lin(v) encodes as v.
    grey[i] = static_cast<uint8_t>((encoded & ~neutral) | (g & neutral));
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

}  // namespace

int64_t MixSingles(bool avx2, const MixKernelTables& t, const uint8_t* bgr, const float* stops, int count, uint8_t* grey) {
  if (stops) return avx2 ? MixSinglesAvx2<true>(t, bgr, stops, count, grey) : MixSinglesPlain<true>(t, bgr, stops, count, grey);
  return avx2 ? MixSinglesAvx2<false>(t, bgr, stops, count, grey) : MixSinglesPlain<false>(t, bgr, stops, count, grey);
}

}  // namespace mondoray
