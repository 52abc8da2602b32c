#pragma once
// The tonal operations of the image processor. Each runs inside the processing frame on the
// processor's image (or its selection) and lives in its own file, named after it.

#include <functional>

#include "engine/bitmap.h"
#include "engine/image_proc.h"

namespace mondoray {

// Stretches each channel on its own so that its darkest value becomes 0 and its brightest full
// scale (255, or 65535 for 48-bit images). A channel holding a single value is left unchanged.
void AdjustGainOffset(TImageProc& proc);

// Scales the channels so that their means over the non-zero values match the largest one.
// A channel without any value above 0 is left unchanged.
void WhiteBalance_GrayWorld(TImageProc& proc);
// WhiteBalance_GrayWorld followed by the merge over the image as it was, at opacityPercent, in
// one pass; the same result and events (see AutoImageEnhance3Blended).
void WhiteBalance_GrayWorldBlended(TImageProc& proc, int opacityPercent);

// Every 24-bit pixel becomes the sRGB-encoded relative luminance of its colour (in all three
// channels); other formats are left as they are.
void ConvertToAHGray(TImageProc& proc);

// Damped histogram equalisation of V = max(R, G, B), keeping hue and saturation: amount 0
// leaves the image unchanged, 1 equalises fully. amount is meant to lie in 0..1. rowDone(y), where
// given, follows each row of the picture as soon as its last values are in, on several threads at
// once; not where the operation works on a copy of a selection.
void Contrast2(TImageProc& proc, double amount, const std::function<void(int y)>& rowDone = {});

// Local tone mapping that lifts detail in dark and flat areas: the luma is adapted twice to a
// blurred neighbourhood, the colours are rebuilt through gamma tables and the saturation scaled
// (percent, 100 = unchanged). gamma must be above 0.
void AutoImageEnhance3(TImageProc& proc, double gamma, int saturation);
// AutoImageEnhance3 followed by the merge over the image as it was, at opacityPercent, with the
// same result and events, but blended pixel by pixel in its last stage: no copy of the image.
// Only for the whole image in ie24RGB without undo snapshots (see FilterImage).
void AutoImageEnhance3Blended(TImageProc& proc, double gamma, int saturation, int opacityPercent);

// Spreads heavily populated grey levels over the output levels their share of the cumulative
// histogram earns, choosing inside that range by the 3 x 3 neighbourhood.
void HistAutoEqualize(TImageProc& proc);

// Raises each pixel's difference from its local mean near edges, up to intensity / 10 on edge
// clusters; rate is the share of pixels the edge detector takes as strong edges.
void AutoSharp(TImageProc& proc, int intensity, double rate);
// AutoSharp's pass on its own: nearness is the blurred ie8g edge map (255 far from any edge);
// output receives the sharpened ie24RGB source.
void SharpenByEdgeNearness(const TIEBitmap& source, const TIEBitmap& nearness, int intensity, TIEBitmap& output,
                           const std::function<void(int)>& progress = {});

// Local contrast adaptation of the HSL lightness in a window of winWidth x winHeight percent of
// the smaller image side (0..100; at least 21 pixels).
void WallisFilter(TImageProc& proc, int winWidth, int winHeight, int mean, int stDev, int inGain, int edge, int limit,
                  bool thresholding);
// The Wallis window's side in pixels for a percentage of the smaller side of a width x height image.
int WallisWindowSide(int percent, int width, int height);

// Black-on-white edge map (ie1g: 0 = edge) of an ie24RGB source. windowSize is 1..51;
// progress, when set, receives percentages as the gradient rows complete.
void EdgeMapShenCastan(const TIEBitmap& source, TIEBitmap& dest, int windowSize, double ratio, double smooth,
                       int thinFactor, bool doHysteresis, const std::function<void(int)>& progress = {});

// The processor's image becomes its edge map (1-bit; inside a selection, black and white).
void EdgeDetect_ShenCastan(TImageProc& proc, double ratio, double smooth, int windowSize, int thinFactor,
                           bool doHysteresis);

}  // namespace mondoray
