#include "geometry/crop.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "geometry/background_fill.h"

namespace mondoray {

namespace {

void MaskToAlpha(const TIEMask& mask, TIEBitmap& image) {
  TIEBitmap& alpha = image.AlphaChannel();
  const int w = std::min(mask.Width, alpha.Width()), h = std::min(mask.Height, alpha.Height());
  for (int y = 0; y < h; ++y) {
    const uint8_t* m = mask.Row(y);
    uint8_t* a = alpha.GetScanLine(y);
    for (int x = 0; x < w; ++x) a[x] = mask.BitsPerPixel == 8 ? m[x] : (GetBit(m, x) ? 255 : 0);
  }
  alpha.SetFull(false);
}

bool AllOpaque(const TIEBitmap& alpha) {
  for (int y = 0; y < alpha.Height(); ++y) {
    const uint8_t* a = alpha.GetScanLine(y);
    if (!std::all_of(a, a + alpha.Width(), [](uint8_t v) { return v == 255; })) return false;
  }
  return true;
}

void CropToMask(const TIEMask& mask, TIEBitmap& image, TColor background) {
  TIEBitmap cropped;
  if (!cropped.Allocate(mask.X2 - mask.X1 + 1, mask.Y2 - mask.Y1 + 1, image.PixelFormat())) throw std::bad_alloc();
  image.CopyPaletteTo(cropped);
  FillWithColor(cropped, background);
  mask.CopyIEBitmap(cropped, image, true, false, true);
  if (const TIEBitmap* alpha = cropped.AlphaChannelIfAny(); alpha && AllOpaque(*alpha)) cropped.RemoveAlphaChannel();
  image = std::move(cropped);
}

}  // namespace

void CropSel(TImageProc& proc, bool transparencyOnly) {
  TIEBitmap& image = proc.IEBitmap();
  if (image.IsEmpty()) return;
  if (proc.AutoUndo) proc.SaveUndoCaptioned("CropSel");
  if (const TIEMask* mask = proc.Selection()) {
    if (transparencyOnly)
      MaskToAlpha(*mask, image);
    else
      CropToMask(*mask, image, proc.BackgroundColor());
  }
  proc.Update();
  proc.FinishWork();
}

}  // namespace mondoray
