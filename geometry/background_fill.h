#pragma once
// Filling a buffer of any pixel format with a colour of the class library.

#include "engine/bitmap.h"

namespace mondoray {

// Grey formats take the colour's grey level (1-bit: white from 128 up), palette images the
// nearest palette entry, colour formats the colour itself.
void FillWithColor(Bitmap& bitmap, RgbColour color);

}  // namespace mondoray
