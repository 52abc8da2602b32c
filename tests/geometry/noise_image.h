#pragma once
// Test images whose every byte differs from its neighbours, and format-independent pixel reads.

#include <cstdint>
#include <cstring>

#include "engine/bitmap.h"

namespace mondoray::test {

// Pseudo-random bytes in every row, so that any misplaced pixel or byte shows.
inline void MakeNoise(Bitmap& bitmap, int width, int height, PixelFormat format, uint32_t seed = 1) {
  bitmap.Allocate(width, height, format);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = bitmap.GetScanLine(y);
    for (int i = 0; i < bitmap.RowLen(); ++i) {
      seed = seed * 1103515245u + 12345u;
      row[i] = static_cast<uint8_t>(seed >> 16);
    }
  }
  for (int i = 0; i < bitmap.PaletteLength(); ++i)
    bitmap.SetPalette(i, Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)});
}

// The whole pixel at (x, y) as one number, for any format.
inline uint64_t PixelAt(const Bitmap& b, int x, int y) {
  if (b.Format() == PixelFormat::Bilevel) return GetBit(b.GetScanLine(y), x);
  const int size = b.BitCount() / 8;
  uint64_t v = 0;
  std::memcpy(&v, b.GetScanLine(y) + x * size, static_cast<size_t>(size));
  return v;
}

}  // namespace mondoray::test
