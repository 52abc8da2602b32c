#pragma once
// The grey mix's inner loop over a row of pixels, in a file of its own: it is built with the
// compiler allowed to use AVX2's gathers (which its generic tuning leaves out), and its tables'
// lookups are most of the loop.

#include <cstdint>

namespace mondoray {

// A slider's gain is kept in steps of 1/4096 stop, within +-kMixMaxStopStep.
inline constexpr int kMixMaxStopStep = 6144;

struct MixKernelTables {
  const float* red;      // each channel value's weighted linear light
  const float* green;
  const float* blue;
  const float* powers;   // 2^(f / 4096) at [f], f in [0, 4096)
  const int32_t* below;  // the encoding at the start of each cell of 1/4096 of the light
  const float* steps;    // the smallest single encoded as g or more, at [g]; -inf and +inf at the ends
};

// grey[i] for the pixel at bgr + 3 i (blue, green, red) of count pixels, each given the gain of
// stops[i] steps weighted by its saturation (stops null: no gain); returns the pixels whose light
// lay beyond white or black. avx2: eight pixels at a time, with the same results.
int64_t MixSingles(bool avx2, const MixKernelTables& t, const uint8_t* bgr, const float* stops, int count, uint8_t* grey);

// table[blocks[x / 2]] for x in [0, width): one value a block of two pixels, spread over both.
// half holds (width + 1) / 2 values on the way.
void SpreadBlockValues(bool avx2, const uint16_t* blocks, const float* table, int width, float* half, float* out);

}  // namespace mondoray
