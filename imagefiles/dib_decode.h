#pragma once
// Device-independent bitmaps: the header, colour table and pixel rows that BMP files and
// icons share.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/bitmap.h"
#include "imagefiles/io_params.h"

namespace mondoray {

enum class DibKind {
  // A BMP file's bitmap: a black-and-white table gives ie1g, a 256-entry grey ramp ie8g.
  File,
  // An icon's bitmap: the header counts the colour rows and the AND mask below them; the mask
  // (or the fourth byte of 32-bit pixels) becomes the alpha channel and tables stay ie8p.
  Icon,
};

// Decodes the bitmap whose header starts at dib[0]. pixelOffset is where the rows start within
// dib, or nullopt when they follow the colour table. Throws CodecError; the size is checked
// against the pixel limit before the bitmap is allocated.
void DecodeDib(std::span<const uint8_t> dib, std::optional<size_t> pixelOffset, DibKind kind, TIEBitmap& bitmap,
               TIOParamsVals& params);

}  // namespace mondoray
