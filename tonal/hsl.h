#pragma once
// RGB <-> HSL on channel values scaled to 0..1, held as doubles.

#include "engine/pixel_format.h"

namespace mondoray {

struct Hsl {
  double h, s, l;  // hue 0..1 (one turn), saturation and lightness 0..1
};

// The lightness alone: (max + min) / 2 of the scaled channels.
double HSLLightness(const Rgb& c);
Hsl RGBToHSL(const Rgb& c);
// Hue is wrapped into 0..1, saturation and lightness limited to it; channels are rounded
// ties-to-even.
Rgb HSLToRGB(double h, double s, double l);

}  // namespace mondoray
