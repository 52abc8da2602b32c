#pragma once
// The tonal operations of the image processor. Each runs inside the processing frame on the
// processor's image (or its selection) and lives in its own file, named after it.

#include <array>
#include <cstdint>
#include <functional>

#include "engine/bitmap.h"
#include "engine/byte_tables.h"
#include "engine/processor.h"

namespace mondoray {

// Stretches each channel on its own so that its darkest value becomes 0 and its brightest full
// scale (255, or 65535 for 48-bit images). A channel holding a single value is left unchanged.
void GainOffsetStretch(Processor& proc);

// Scales the channels so that their means over the non-zero values match the largest one.
// A channel without any value above 0 is left unchanged.
void GreyWorldBalance(Processor& proc);
// GreyWorldBalance followed by the merge over the image as it was, at opacityPercent, in
// one pass; the same result and events (see DepthCorrectionBlended).
void GreyWorldBalanceBlended(Processor& proc, int opacityPercent);

// Every 24-bit pixel becomes the sRGB-encoded relative luminance of its colour (in all three
// channels); other formats are left as they are.
void GreyByLuminance(Processor& proc);

// Damped histogram equalisation of V = max(R, G, B), keeping hue and saturation: amount 0
// leaves the image unchanged, 1 equalises fully. amount is meant to lie in 0..1. rowDone(y), where
// given, follows each row of the picture as soon as its last values are in, on several threads at
// once; not where the operation works on a copy of a selection.
void ContrastEqualize(Processor& proc, double amount, const std::function<void(int y)>& rowDone = {});
// ContrastEqualize's new V for each V, from the histogram of V over the picture: how it maps a
// grey picture's levels.
ByteMap ContrastEqualizeMap(const std::array<uint64_t, 256>& histogram, double amount);

// Local tone mapping that lifts detail in dark and flat areas: the luma is adapted twice to a
// blurred neighbourhood, the colours are rebuilt through gamma tables and the saturation scaled
// (percent, 100 = unchanged). gamma must be above 0.
void DepthCorrection(Processor& proc, double gamma, int saturation);
// DepthCorrection followed by the merge over the image as it was, at opacityPercent, with the
// same result and events, but blended pixel by pixel in its last stage: no copy of the image.
// Only for the whole image in PixelFormat::Rgb24 without undo snapshots (see FilterImage).
void DepthCorrectionBlended(Processor& proc, double gamma, int saturation, int opacityPercent);

// Spreads heavily populated grey levels over the output levels their share of the cumulative
// histogram earns, choosing inside that range by the 3 x 3 neighbourhood.
void AutoEqualize(Processor& proc);

// Raises each pixel's difference from its local mean near edges, up to intensity / 10 on edge
// clusters; rate is the share of pixels the edge detector takes as strong edges.
void EdgeSharpen(Processor& proc, int intensity, double rate);
// EdgeSharpen's pass on its own: nearness is the blurred PixelFormat::Grey8 edge map (255 far from any edge);
// output receives the sharpened PixelFormat::Rgb24 source.
void SharpenByEdgeNearness(const Bitmap& source, const Bitmap& nearness, int intensity, Bitmap& output,
                           const std::function<void(int)>& progress = {});

// Local contrast adaptation of the HSL lightness in a window of winWidth x winHeight percent of
// the smaller image side (0..100; at least 21 pixels).
void WallisFilter(Processor& proc, int winWidth, int winHeight, int mean, int stDev, int inGain, int edge, int limit,
                  bool thresholding);
// The Wallis window's side in pixels for a percentage of the smaller side of a width x height image.
int WallisWindowSide(int percent, int width, int height);

// Black-on-white edge map (PixelFormat::Bilevel: 0 = edge) of an PixelFormat::Rgb24 source. windowSize is 1..51;
// progress, when set, receives percentages as the gradient rows complete.
void EdgeMapOf(const Bitmap& source, Bitmap& dest, int windowSize, double ratio, double smooth,
                       int thinFactor, bool doHysteresis, const std::function<void(int)>& progress = {});

// The processor's image becomes its edge map (1-bit; inside a selection, black and white).
void EdgeMap(Processor& proc, double ratio, double smooth, int windowSize, int thinFactor,
                           bool doHysteresis);

}  // namespace mondoray
