#pragma once
// The luma of the depth correction: Y = Trunc(R * 0.299 + G * 0.587 + B * 0.114) (kDepthLuma of
// engine/grey_weights.h), the sum formed in extended precision, where it can land exactly on or
// just beside a whole number; the faster paths here give the same bytes.

#include <cstdint>

#include "engine/pixel_format.h"

namespace mondoray {

uint8_t DepthLuma(Rgb c);

// out[x] := DepthLuma(px[x]) for width pixels.
void DepthLumaRow(const Rgb* px, uint8_t* out, int width);

}  // namespace mondoray
