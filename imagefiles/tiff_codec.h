#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// TIFF through libtiff, every compression it knows. Reads 1-bit as ie1g, grey 8/16 as
// ie8g/ie16g, RGB 8/16 as ie24RGB/ie48RGB, palette as ie8p, CMYK and the rest libtiff can
// turn into RGBA as ie24RGB, with alpha as the alpha channel. Writes losslessly (Deflate).
// Read and written by the TIFF module.
ImageCodec TiffCodec();

}  // namespace mondoray
