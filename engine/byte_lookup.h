#pragma once
// A 256-entry byte table looked up 64 bytes at a time with AVX-512 byte permutes. Include only
// where such functions are compiled (see engine/cpu_features.h).

#include <array>
#include <cstdint>

#include "engine/cpu_features.h"
#include "engine/vector_intrinsics.h"

namespace mondoray {

struct ByteLookup {
  __m512i part[4];
};

MONDORAY_AVX512_BYTES inline ByteLookup ByteLookupOf(const std::array<uint8_t, 256>& table) {
  ByteLookup t;
  for (int i = 0; i < 4; ++i) t.part[i] = _mm512_loadu_si512(table.data() + 64 * i);
  return t;
}

// table[index] for 64 byte indices: two 128-byte lookups, chosen by the top bit.
MONDORAY_AVX512_BYTES inline __m512i Look(const ByteLookup& t, __m512i index) {
  const __m512i low = _mm512_permutex2var_epi8(t.part[0], index, t.part[1]);
  const __m512i high = _mm512_permutex2var_epi8(t.part[2], index, t.part[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

}  // namespace mondoray
