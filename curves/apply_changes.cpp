/*
 * Runs a preview operation once over the processor's whole image, masked by its selection when one
 * exists, then refreshes the processor.
 */
#include "curves/apply_changes.h"

namespace mondoray {

void ApplyChanges_Once(TImageProc& proc, const TIEUtils_IEPreviewEvent& applyChanges) {
  if (!applyChanges) return;
  TIEBitmap& image = proc.IEBitmap();
  const TIEMask* selection = proc.Selection();
  applyChanges(image, selection, TEditedRect{0, 0, image.Width() - 1, image.Height() - 1}, selection != nullptr);
  proc.Update();
}

}  // namespace mondoray
