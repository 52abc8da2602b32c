#pragma once
// The grey conversion's value of one colour, for the grey mix, whose default is that conversion.

#include "engine/pixel_format.h"

namespace mondoray {

// The relative luminance of c in linear light (Rec. 709 weights), summed in extended precision.
double LuminanceOf(Rgb c);
// The grey GreyByLuminance gives c: the sRGB encoding of its relative luminance in linear light
// (Rec. 709 weights), summed in extended precision.
uint8_t LuminanceGrey(Rgb c);

}  // namespace mondoray
