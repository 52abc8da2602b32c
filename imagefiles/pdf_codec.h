#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// PDF through libharu, write only: one page the size of the image (1 pixel = 1 point unless
// the densities are known), the pixels embedded losslessly with Flate; grey formats as
// DeviceGray, all others as DeviceRGB at 8 bits per component. Written by the PDF module.
ImageCodec PdfCodec();

}  // namespace mondoray
