#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// WebP through libwebp, lossy and lossless: PixelFormat::Rgb24, with alpha as the alpha channel; of an
// animation the first picture at the canvas size. Hands over the ICCP, EXIF and XMP chunks.
// Read by the WebP module.
ImageCodec WebpCodec();

}  // namespace mondoray
