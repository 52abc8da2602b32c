#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// Windows metafiles through libwmf's raster device, on white at the picture's own size
// (a placeable file's bounding box at 96 dpi), as ie24RGB.
ImageCodec WmfCodec();

}  // namespace mondoray
