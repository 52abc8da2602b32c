#pragma once
// Rotation by any angle: the result canvas is the bounding box of the turned image.

#include "engine/bitmap.h"

namespace mondoray {

// dest becomes source turned by angle degrees counter-clockwise about its centre, on a canvas
// of Round(|cos|W + |sin|H) x Round(|sin|W + |cos|H) pixels; pixels the source does not cover
// take the background colour. smooth selects bilinear sampling for 24-bit and 8-bit grey
// buffers; other formats (and smooth off) take the nearest source pixel. dest ends without an
// alpha channel; source and dest must be different buffers.
void RotateGeneral(const Bitmap& source, Bitmap& dest, long double angle, bool smooth, RgbColour background);

}  // namespace mondoray
