#pragma once
// The tonal operations of the image processor. Each runs inside the processing frame on the
// processor's image (or its selection) and lives in its own file, named after it.

#include "engine/image_proc.h"

namespace mondoray {

// Stretches each channel on its own so that its darkest value becomes 0 and its brightest full
// scale (255, or 65535 for 48-bit images). A channel holding a single value is left unchanged.
void AdjustGainOffset(TImageProc& proc);

// Scales the channels so that their means over the non-zero values match the largest one.
// A channel without any value above 0 is left unchanged.
void WhiteBalance_GrayWorld(TImageProc& proc);

// Every 24-bit pixel becomes the sRGB-encoded relative luminance of its colour (in all three
// channels); other formats are left as they are.
void ConvertToAHGray(TImageProc& proc);

// Damped histogram equalisation of V = max(R, G, B), keeping hue and saturation: amount 0
// leaves the image unchanged, 1 equalises fully. amount is meant to lie in 0..1.
void Contrast2(TImageProc& proc, double amount);

// Local tone mapping that lifts detail in dark and flat areas: the luma is adapted twice to a
// blurred neighbourhood, the colours are rebuilt through gamma tables and the saturation scaled
// (percent, 100 = unchanged). gamma must be above 0.
void AutoImageEnhance3(TImageProc& proc, double gamma, int saturation);

}  // namespace mondoray
