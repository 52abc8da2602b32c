#pragma once
// Rotation of the processor's image. Multiples of 90 degrees are exact quarter turns; other
// angles turn by quarters and then rotate the rest freely.

#include "engine/bitmap.h"
#include "engine/global_settings.h"
#include "engine/processor.h"

namespace mondoray {

// Turns the processor's image by angle degrees, counter-clockwise for positive angles; the
// angle counts to thousandths of a degree. background -1 stands for the processor's background.
// Angle 0 or no image: nothing happens, not even a refresh.
void Rotate(Processor& proc, double angle, RotateAntialias antialias, RgbColour background = -1);

// The buffer rotation behind Rotate; the alpha channel turns with the colours (uncovered area
// transparent). The buffer is replaced only once every turn has succeeded.
void RotateBitmap(Bitmap& bitmap, double angle, RotateAntialias antialias, RgbColour background);

}  // namespace mondoray
