#pragma once
// The grey conversion's value of one colour, for the grey mix, which must match it wherever it
// mixes by luminance.

#include <array>

#include "engine/pixel_format.h"

namespace mondoray {

// Each channel value's weighted linear light, the terms GreyByLuminance sums in extended precision.
struct LuminanceTerms {
  std::array<long double, 256> red, green, blue;
};
const LuminanceTerms& LuminanceTermsTable();

// The relative luminance of c in linear light (Rec. 709 weights), summed in extended precision.
double LuminanceOf(Rgb c);
// The grey GreyByLuminance gives c: the encoding of LuminanceOf(c).
uint8_t LuminanceGrey(Rgb c);

}  // namespace mondoray
