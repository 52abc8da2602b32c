#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// BMP: 1, 4, 8, 16, 24 and 32 bits, both row orders, RLE4/RLE8, bit fields, every header
// version. Writes PixelFormat::Rgb24 as 24 bits, PixelFormat::Grey8 and PixelFormat::Palette8 as 8 bits with a table, PixelFormat::Bilevel as 1 bit,
// anything else through a 24-bit copy.
ImageCodec BmpCodec();

}  // namespace mondoray
