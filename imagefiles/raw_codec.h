#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// Camera raw files, developed to 8 bits per channel (PixelFormat::Rgb24) with the camera's white balance
// when rawCameraWhiteBalance and automatic brightness when rawAutoBrightness. Read by the raw
// module.
ImageCodec RawCodec();

}  // namespace mondoray
