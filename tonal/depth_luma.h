#pragma once
// The luma of the depth correction: Y = Trunc(R * 0.299 + G * 0.587 + B * 0.114), the sum formed
// in extended precision.

#include <cstdint>

#include "engine/pixel_format.h"

namespace mondoray {

uint8_t DepthLuma(TRGB c);

// out[x] := DepthLuma(px[x]) for width pixels.
void DepthLumaRow(const TRGB* px, uint8_t* out, int width);

}  // namespace mondoray
