#pragma once
// Applying the four tone curves to an 8-bit grey or 24-bit colour image.

#include "curves/apply_changes.h"
#include "curves/rgb_curves.h"
#include "engine/bitmap.h"
#include "engine/mask.h"

namespace mondoray {

// Changes the pixels of editedRect (clamped to the image). With useMask and a non-empty
// mask only selected pixels change, and an 8-bit mask blends by its value. Grey images take
// the master curve; colour pixels take their channel curve and then the master curve as
// RGBSpace says. Other pixel formats are left unchanged.
void ApplyCurvestoIEBitmap(const TRGBCurves& curves, TIEBitmap& bitmap, const TIEMask* mask,
                           const TEditedRect& editedRect, bool useMask);
// The whole image, no mask.
void ApplyCurvestoIEBitmap(const TRGBCurves& curves, TIEBitmap& bitmap);

}  // namespace mondoray
