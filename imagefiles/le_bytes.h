/*
 * Reads and writes 16- and 32-bit little-endian integers one byte at a time, so results never
 * depend on the host's byte order or on pointer alignment.
 */
#pragma once
// Little-endian fields of the binary formats (BMP, ICO, metafiles). Callers check the bounds.

#include <cstdint>

namespace mondoray {

// Bytes {0x34, 0x12} give 0x1234.
inline uint16_t LE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
// The signed readers reinterpret the unsigned value, so bytes FF FF FF FF give -1.
inline int32_t LE32s(const uint8_t* p) { return static_cast<int32_t>(LE32(p)); }
inline int16_t LE16s(const uint8_t* p) { return static_cast<int16_t>(LE16(p)); }

inline void PutLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace mondoray
