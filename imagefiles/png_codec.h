#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// PNG through libpng: RGB(A) 8 <-> ie24RGB (+ alpha), grey 8 <-> ie8g, grey 16 <-> ie16g,
// RGB 16 <-> ie48RGB, palette <-> ie8p, grey 1 <-> ie1g. Reads the colour description (sRGB,
// iCCP, or cHRM/gAMA) into ICC_Profile; writes the EXIF block as eXIf (orientation 1, no
// thumbnail) and the XMP packet as iTXt.
ImageCodec PngCodec();

}  // namespace mondoray
