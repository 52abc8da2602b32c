#include "engine/byte_tables.h"

#include "engine/byte_lookup.h"
#include "engine/vector_intrinsics.h"

namespace mondoray {

namespace {

// Bytes of channel c (0 blue, 1 green, 2 red) within a block of 64 that starts phase bytes into a
// pixel.
__mmask64 ChannelBytes(int c, int phase) {
  __mmask64 mask = 0;
  for (int i = 0; i < 64; ++i)
    if ((i + phase) % 3 == c) mask |= __mmask64{1} << i;
  return mask;
}

MONDORAY_AVX512_BYTES size_t MapChannelsWide(uint8_t* bytes, size_t n, const ByteMap& blue, const ByteMap& green,
                                             const ByteMap& red) {
  const ByteLookup b = ByteLookupOf(blue), g = ByteLookupOf(green), r = ByteLookupOf(red);
  __mmask64 isGreen[3], isRed[3];
  for (int phase = 0; phase < 3; ++phase) {
    isGreen[phase] = ChannelBytes(1, phase);
    isRed[phase] = ChannelBytes(2, phase);
  }
  size_t i = 0;
  for (int phase = 0; i + 64 <= n; i += 64, phase = (phase + 1) % 3) {  // 64 = 1 more than a multiple of 3
    const __m512i v = _mm512_loadu_si512(bytes + i);
    __m512i out = Look(b, v);
    out = _mm512_mask_blend_epi8(isGreen[phase], out, Look(g, v));
    out = _mm512_mask_blend_epi8(isRed[phase], out, Look(r, v));
    _mm512_storeu_si512(bytes + i, out);
  }
  return i;
}

MONDORAY_AVX512_BYTES size_t MapBytesWide(uint8_t* bytes, size_t n, const ByteMap& table) {
  const ByteLookup t = ByteLookupOf(table);
  size_t i = 0;
  for (; i + 64 <= n; i += 64) _mm512_storeu_si512(bytes + i, Look(t, _mm512_loadu_si512(bytes + i)));
  return i;
}

// Sixteen pixels at a time; returns how many pixels were found grey before the first that is not
// (or the end of what the blocks cover).
MONDORAY_AVX512_BYTES size_t GreyPrefixWide(const uint8_t* bgr, size_t count) {
  alignas(64) uint8_t nextInPixel[64];
  for (int i = 0; i < 64; ++i) nextInPixel[i] = static_cast<uint8_t>(i % 3 == 2 ? i : i + 1);
  const __m512i next = _mm512_load_si512(nextInPixel);
  const __mmask64 pixelBytes = (__mmask64{1} << 48) - 1;
  size_t p = 0;
  // A 64-byte load takes the sixteen pixels and a third of the next six.
  for (; p + 22 <= count; p += 16) {
    const __m512i v = _mm512_loadu_si512(bgr + 3 * p);
    // Blue equals green and green equals red in every pixel of the block.
    if ((_mm512_cmpeq_epi8_mask(v, _mm512_permutexvar_epi8(next, v)) & pixelBytes) != pixelBytes) break;
  }
  return p;
}

// The green of 64 pixels at a time, from three byte permutes per channel; returns how
// many pixels were found grey and written.
struct ChannelPermutes {
  alignas(64) uint8_t low[3][64];
  alignas(64) uint8_t high[3][64];
  __mmask64 fromThird[3] = {};
  ChannelPermutes() {
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 64; ++i) {
        const int at = 3 * i + c;
        low[c][i] = static_cast<uint8_t>(at & 127);
        high[c][i] = static_cast<uint8_t>(at & 63);
        if (at >= 128) fromThird[c] |= __mmask64{1} << i;
      }
  }
};

MONDORAY_AVX512_BYTES size_t GreyChannelWide(const uint8_t* bgr, size_t count, uint8_t* grey) {
  // For lane i, byte 3i + c of three vectors: the first two through a two-source permute, the
  // lanes beyond them from the third.
  static const ChannelPermutes permutes;
  const auto& [low, high, fromThird] = permutes;
  size_t p = 0;
  for (; p + 64 <= count; p += 64) {
    const uint8_t* at = bgr + 3 * p;
    const __m512i a = _mm512_loadu_si512(at), b = _mm512_loadu_si512(at + 64), c = _mm512_loadu_si512(at + 128);
    __m512i channel[3];
    for (int k = 0; k < 3; ++k)
      channel[k] = _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(a, _mm512_load_si512(low[k]), b), fromThird[k],
                                                _mm512_load_si512(high[k]), c);
    if (_mm512_cmpneq_epi8_mask(channel[0], channel[1]) | _mm512_cmpneq_epi8_mask(channel[2], channel[1])) break;
    _mm512_storeu_si512(grey + p, channel[1]);
  }
  return p;
}

}  // namespace

void MapChannels(uint8_t* bgr, size_t count, const ByteMap& blue, const ByteMap& green, const ByteMap& red) {
  const size_t n = 3 * count;
  size_t i = HaveAvx512Bytes() ? MapChannelsWide(bgr, n, blue, green, red) : 0;
  const ByteMap* tables[3] = {&blue, &green, &red};
  for (; i < n; ++i) bgr[i] = (*tables[i % 3])[bgr[i]];
}

void MapBytes(uint8_t* bytes, size_t n, const ByteMap& table) {
  size_t i = HaveAvx512Bytes() ? MapBytesWide(bytes, n, table) : 0;
  for (; i < n; ++i) bytes[i] = table[bytes[i]];
}

bool AllGrey(const uint8_t* bgr, size_t count) {
  size_t p = HaveAvx512Bytes() ? GreyPrefixWide(bgr, count) : 0;
  for (; p < count; ++p) {
    const uint8_t* px = bgr + 3 * p;
    if (px[0] != px[1] || px[1] != px[2]) return false;
  }
  return true;
}

bool GreyChannel(const uint8_t* bgr, size_t count, uint8_t* grey) {
  size_t p = HaveAvx512Bytes() ? GreyChannelWide(bgr, count, grey) : 0;
  for (; p < count; ++p) {
    const uint8_t* px = bgr + 3 * p;
    if (px[0] != px[1] || px[1] != px[2]) return false;
    grey[p] = px[1];
  }
  return true;
}

}  // namespace mondoray
