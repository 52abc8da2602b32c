#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// PNG through libpng: RGB(A) 8 <-> PixelFormat::Rgb24 (+ alpha), grey 8 <-> PixelFormat::Grey8, grey 16 <-> PixelFormat::Grey16,
// RGB 16 <-> PixelFormat::Rgb48, palette <-> PixelFormat::Palette8, grey 1 <-> PixelFormat::Bilevel. Reads the colour description (sRGB,
// iCCP, or cHRM/gAMA) into iccProfile; writes the EXIF block as eXIf (orientation 1, no
// thumbnail) and the XMP packet as iTXt.
ImageCodec PngCodec();

}  // namespace mondoray
