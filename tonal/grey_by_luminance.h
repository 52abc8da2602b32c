#pragma once
// The grey conversion's value of one colour, for the grey mix, which must match it wherever it
// mixes by luminance.

#include "engine/pixel_format.h"

namespace mondoray {

// The relative luminance of c in linear light (Rec. 709 weights), summed in extended precision.
double LuminanceOf(Rgb c);
// The grey GreyByLuminance gives c: the encoding of LuminanceOf(c).
uint8_t LuminanceGrey(Rgb c);

}  // namespace mondoray
