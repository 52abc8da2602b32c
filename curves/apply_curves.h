#pragma once
// Applying the four tone curves to an 8-bit grey or 24-bit colour image.

#include "curves/rgb_curves.h"
#include "engine/bitmap.h"
#include "engine/image_proc.h"
#include "engine/mask.h"

namespace mondoray {

// A rectangle of pixels, all four edges inclusive.
struct TEditedRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Changes the pixels of editedRect (clamped to the image). With useMask and a non-empty
// mask only selected pixels change, and an 8-bit mask blends by its value. Grey images take
// the master curve; colour pixels take their channel curve and then the master curve as
// RGBSpace says. Other pixel formats are left unchanged.
void ApplyCurvestoIEBitmap(const TRGBCurves& curves, TIEBitmap& bitmap, const TIEMask* mask,
                           const TEditedRect& editedRect, bool useMask);
// The whole image, no mask.
void ApplyCurvestoIEBitmap(const TRGBCurves& curves, TIEBitmap& bitmap);

// The processor's whole image through its active selection, then the view is updated. The
// caller saves an undo snapshot beforehand if it wants one.
void ApplyCurves(TImageProc& proc, const TRGBCurves& curves);

}  // namespace mondoray
