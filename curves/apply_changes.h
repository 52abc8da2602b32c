#pragma once
// Applying a pixel operation once to the processor's image, limited to its selection. The
// caller saves an undo snapshot beforehand if it wants one.

#include <functional>

#include "engine/bitmap.h"
#include "engine/image_proc.h"
#include "engine/mask.h"

namespace mondoray {

// A rectangle of pixels, all four edges inclusive.
struct TEditedRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The operation a preview or a one-shot apply runs: on an image buffer, within a rectangle,
// through the mask when useMask is set.
using TIEUtils_IEPreviewEvent =
    std::function<void(TIEBitmap& bitmap, const TIEMask* mask, const TEditedRect& editedRect, bool useMask)>;

// Runs the operation on the whole image through the active selection, then updates the view.
// Nothing happens without an operation.
void ApplyChanges_Once(TImageProc& proc, const TIEUtils_IEPreviewEvent& applyChanges);

}  // namespace mondoray
