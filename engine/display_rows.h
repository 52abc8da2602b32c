#pragma once
// What a screen shows of a picture: its rows as 8-bit red, green, blue bytes, whatever the
// picture's own format. The desktop view keeps its display copy in this form.

#include <cstdint>

#include "engine/bitmap.h"

namespace mondoray {

// True for every format a file reader or an operation leaves in the buffer (not ienull or
// ieCIELab, which nothing produces).
bool CanDisplay(TIEPixelFormat format);

// Row `row` of image as width x (R, G, B); black when the format cannot be displayed. The
// alpha channel is not applied: the view shows the pixels the operations work on.
void DisplayRowRGB(const TIEBitmap& image, int row, uint8_t* rgb);

}  // namespace mondoray
