/*
 * Builds a bitmap of the upright size and fills it pixel by pixel, copying whole bytes from the
 * stored position that each orientation maps to. The alpha channel goes through the same function
 * by recursion, and the result then replaces bitmap.
 */
#include "imagefiles/exif_orientation.h"

#include <cstring>
#include <new>

#include "engine/errors.h"

namespace mondoray {

void ApplyExifOrientation(Bitmap& bitmap, int orientation) {
  // Orientation 1, out-of-range values and empty bitmaps return with nothing changed.
  if (orientation < 2 || orientation > 8 || bitmap.IsEmpty()) return;
  // Pixels are addressed by whole-byte offsets, which a sub-byte format cannot give.
  if (bitmap.BitCount() % 8 != 0) throw UnsupportedConversion("cannot turn an image of 1 bit per pixel upright");
  const int w = bitmap.Width(), h = bitmap.Height();
  const bool swaps = orientation >= 5;
  // Orientations 5 to 8 swap the sides; for example, 4000x3000 becomes 3000x4000.
  const int outW = swaps ? h : w, outH = swaps ? w : h;
  const size_t bytes = static_cast<size_t>(bitmap.BitCount() / 8);

  Bitmap turned;
  // The new bitmap is allocated before anything else changes, so a failure leaves bitmap as it
  // was.
  if (!turned.Allocate(outW, outH, bitmap.Format())) throw std::bad_alloc();
  // The palette is copied so that indexed pixels keep their colours.
  bitmap.CopyPaletteTo(turned);
  for (int y = 0; y < outH; ++y) {
    uint8_t* out = turned.GetScanLine(y);
    for (int x = 0; x < outW; ++x) {
      // The stored pixel that lands at (x, y) of the upright picture.
      int sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;                   // mirrored left-right
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;   // turned 180
        case 4: sy = h - 1 - y; break;                   // mirrored top-bottom
        case 5: sx = y; sy = x; break;                   // transposed
        // Example with w=4, h=3: the output is 3x4, and output (0,0) takes stored (0,2), the
        // bottom-left pixel.
        case 6: sx = y; sy = h - 1 - x; break;           // needs a quarter turn clockwise
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;   // transversed
        case 8: sx = w - 1 - y; sy = x; break;           // needs a quarter turn anticlockwise
      }
      std::memcpy(out + bytes * x, bitmap.GetScanLine(sy) + bytes * sx, bytes);
    }
  }
  if (const Bitmap* alpha = bitmap.AlphaChannelIfAny()) {
    Bitmap turnedAlpha;
    turnedAlpha.AssignImage(*alpha);
    ApplyExifOrientation(turnedAlpha, orientation);
    Bitmap& target = turned.AlphaChannel();
    target = std::move(turnedAlpha);
    // The Full flag is set again from the source alpha after the move.
    target.SetFull(alpha->Full());
  }
  bitmap = std::move(turned);
}

}  // namespace mondoray
