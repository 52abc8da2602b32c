#pragma once
// Applying the four tone curves to an 8-bit grey or 24-bit colour image.

#include "curves/tone_curves.h"
#include "engine/bitmap.h"
#include "engine/processor.h"
#include "engine/selection_mask.h"

namespace mondoray {

// A rectangle of pixels, all four edges inclusive.
struct EditedRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Changes the pixels of editedRect (clamped to the image). With useMask and a non-empty
// mask only selected pixels change, and an 8-bit mask blends by its value. Grey images take
// the master curve; colour pixels take their channel curve and then the master curve as
// RGBSpace says. Other pixel formats are left unchanged.
void ApplyCurvestoIEBitmap(const ToneCurves& curves, Bitmap& bitmap, const SelectionMask* mask,
                           const EditedRect& editedRect, bool useMask);
// The whole image, no mask.
void ApplyCurvestoIEBitmap(const ToneCurves& curves, Bitmap& bitmap);

// The processor's whole image through its active selection, then the view is updated. The
// caller saves an undo snapshot beforehand if it wants one.
void ApplyCurves(Processor& proc, const ToneCurves& curves);

// How a frame of screen pixels lies over the picture: frame pixel (x, y) shows picture pixel
// (floor((left + x / ratio - originX) / scale), likewise for y), clamped to the picture.
struct ShownArea {
  double left = 0, top = 0;        // the frame's top-left corner, in view units
  double originX = 0, originY = 0;  // the picture's top-left corner, in view units
  double scale = 1;                 // view units per picture pixel
  double ratio = 1;                 // frame pixels per view unit
  int pictureWidth = 0, pictureHeight = 0;
};

// The tone-curve preview of the picture as shown: the curves applied to a frame of 24-bit
// screen pixels (rows in the bitmap's order, stride bytes apart) wherever the selection holds
// the picture pixel shown there, everywhere without a selection. The preview thus costs the
// screen's pixels, not the picture's.
void ApplyCurvesToShown(const ToneCurves& curves, uint8_t* rows, ptrdiff_t stride, int width, int height,
                        const ShownArea& area, const SelectionMask* selection);

}  // namespace mondoray
