#pragma once
// Turns the stored pixels upright as the EXIF orientation tag describes, so that the image
// never depends on a viewer honouring the tag.

#include "engine/bitmap.h"

namespace mondoray {

// orientation: the EXIF value 1..8 (1, or any value outside 2..8, leaves the image as it is).
// 5 to 8 swap width and height. Works on formats of whole bytes per pixel and on the alpha
// channel; PixelFormat::Bilevel is not supported (throws UnsupportedConversion).
void ApplyExifOrientation(Bitmap& bitmap, int orientation);

}  // namespace mondoray
