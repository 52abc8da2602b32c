#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// TIFF through libtiff, every compression it knows. Reads 1-bit as PixelFormat::Bilevel, grey 8/16 as
// PixelFormat::Grey8/PixelFormat::Grey16, RGB 8/16 as PixelFormat::Rgb24/PixelFormat::Rgb48, palette as PixelFormat::Palette8, CMYK and the rest libtiff can
// turn into RGBA as PixelFormat::Rgb24, with alpha as the alpha channel. Writes losslessly (Deflate).
// Read and written by the TIFF module.
ImageCodec TiffCodec();

}  // namespace mondoray
