#pragma once
// Device-independent bitmaps: the header, colour table and pixel rows that BMP files and
// icons share.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/bitmap.h"
#include "imagefiles/file_info.h"

namespace mondoray {

enum class DibKind {
  // A BMP file's bitmap: a black-and-white table gives PixelFormat::Bilevel, a 256-entry grey ramp PixelFormat::Grey8.
  File,
  // An icon's bitmap: the header counts the colour rows and the AND mask below them; the mask
  // (or the fourth byte of 32-bit pixels) becomes the alpha channel and tables stay PixelFormat::Palette8.
  Icon,
};

// Decodes the bitmap whose header starts at dib[0]. pixelOffset is where the rows start within
// dib, or nullopt when they follow the colour table. Throws CodecError; the size is checked
// against the pixel limit before the bitmap is allocated.
void DecodeDib(std::span<const uint8_t> dib, std::optional<size_t> pixelOffset, DibKind kind, Bitmap& bitmap,
               FileInfo& params);

}  // namespace mondoray
