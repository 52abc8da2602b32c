/*
 * Crops the processor's image to its selection in one of two ways: by writing the mask into the
 * alpha channel, or by replacing the image with a bitmap the size of the bounding rectangle,
 * filled with the background and overlaid through the mask. The undo snapshot is saved before
 * either change, and the view update and finish report run on every path past the empty-image
 * check.
 */
#include "geometry/crop.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "geometry/background_fill.h"

namespace mondoray {

namespace {

void MaskToAlpha(const SelectionMask& mask, Bitmap& image) {
  Bitmap& alpha = image.AlphaChannel();
  // Only the overlap of the mask and alpha sizes is written; other alpha pixels keep their values.
  const int w = std::min(mask.width, alpha.Width()), h = std::min(mask.height, alpha.Height());
  for (int y = 0; y < h; ++y) {
    const uint8_t* m = mask.Row(y);
    uint8_t* a = alpha.GetScanLine(y);
    // A 1-bit mask gives 255 for a set bit and 0 otherwise.
    for (int x = 0; x < w; ++x) a[x] = mask.bitsPerPixel == 8 ? m[x] : (GetBit(m, x) ? 255 : 0);
  }
  alpha.SetFull(false);
}

bool AllOpaque(const Bitmap& alpha) {
  for (int y = 0; y < alpha.Height(); ++y) {
    const uint8_t* a = alpha.GetScanLine(y);
    if (!std::all_of(a, a + alpha.Width(), [](uint8_t v) { return v == 255; })) return false;
  }
  return true;
}

void CropToMask(const SelectionMask& mask, Bitmap& image, RgbColour background) {
  Bitmap cropped;
  // Mask bounds are inclusive: x1 = 10, x2 = 19 gives width 10.
  if (!cropped.Allocate(mask.x2 - mask.x1 + 1, mask.y2 - mask.y1 + 1, image.Format())) throw std::bad_alloc();
  image.CopyPaletteTo(cropped);
  FillWithColor(cropped, background);
  mask.CopyThroughMask(cropped, image, true, false, true);
  if (const Bitmap* alpha = cropped.AlphaChannelIfAny(); alpha && AllOpaque(*alpha)) cropped.RemoveAlphaChannel();
  image = std::move(cropped);
}

}  // namespace

void CropSel(Processor& proc, bool transparencyOnly) {
  Bitmap& image = proc.Picture();
  if (image.IsEmpty()) return;
  if (proc.autoUndo) proc.autoUndo->SaveCaptioned(image, "CropSel");
  if (const SelectionMask* mask = proc.Selection()) {
    if (transparencyOnly)
      MaskToAlpha(*mask, image);
    else
      CropToMask(*mask, image, proc.BackgroundColor());
  }
  proc.Update();
  proc.FinishWork();
}

}  // namespace mondoray
