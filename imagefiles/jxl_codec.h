#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// JPEG XL through libjxl, bare codestream or container: PixelFormat::Rgb24 or PixelFormat::Grey8, with alpha as the
// alpha channel, turned as the file says; of an animation the first frame. Hands over the
// profile the pixels are in and the Exif and XMP boxes. Read by the JPEG XL module.
ImageCodec JxlCodec();

}  // namespace mondoray
