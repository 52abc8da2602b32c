// Copying the selected pixels of a mask's bounding rectangle between two buffers.

#include <algorithm>
#include <cstring>

#include "engine/bitmap.h"
#include "engine/errors.h"
#include "engine/selection_mask.h"

namespace mondoray {

namespace {

// Formats whose pixels are unsigned bytes; an 8-bit mask blends them channel by channel.
bool BlendsBytes(PixelFormat format) {
  return format == PixelFormat::Rgb24 || format == PixelFormat::Grey8 || format == PixelFormat::Palette8 || format == PixelFormat::Rgb32 || format == PixelFormat::Cmyk;
}

// Inclusive range [lo, hi] of mask coordinates whose pixel lies inside a buffer of `size`
// pixels that holds mask coordinate `origin` at its index 0.
void ClipTo(int& lo, int& hi, int origin, int size) {
  lo = std::max(lo, origin);
  hi = std::min(hi, origin + size - 1);
}

}  // namespace

void SelectionMask::CopyThroughMask(Bitmap& dest, const Bitmap& source, bool dstOnlyMask, bool srcOnlyMask,
                           bool useAlphaChannel) const {
  if (IsEmpty()) return;
  if (dest.Format() != source.Format())
    throw Error("the selection can only be copied between two buffers of the same pixel format");
  const int dstX0 = dstOnlyMask ? x1 : 0, dstY0 = dstOnlyMask ? y1 : 0;
  const int srcX0 = srcOnlyMask ? x1 : 0, srcY0 = srcOnlyMask ? y1 : 0;
  // The walk stays inside the mask and both buffers, whatever their sizes.
  int xs = x1, xe = x2, ys = y1, ye = y2;
  ClipTo(xs, xe, 0, width);
  ClipTo(ys, ye, 0, height);
  ClipTo(xs, xe, srcX0, source.Width());
  ClipTo(ys, ye, srcY0, source.Height());
  ClipTo(xs, xe, dstX0, dest.Width());
  ClipTo(ys, ye, dstY0, dest.Height());
  if (xs > xe || ys > ye) return;

  const PixelFormat format = source.Format();
  const bool eightBit = bitsPerPixel == 8;
  const bool blend = eightBit && BlendsBytes(format);
  const int size = source.BitCount() / 8;
  for (int y = ys; y <= ye; ++y) {
    const uint8_t* m = Row(y);
    const uint8_t* s = source.GetScanLine(y - srcY0);
    uint8_t* d = dest.GetScanLine(y - dstY0);
    for (int x = xs; x <= xe; ++x) {
      const int value = eightBit ? m[x] : (GetBit(m, x) ? 255 : 0);
      if (value == 0) continue;
      const int sx = x - srcX0, dx = x - dstX0;
      if (format == PixelFormat::Bilevel) {
        SetBit(d, dx, GetBit(s, sx));
      } else if (blend) {
        // Moves each byte toward the source by value/256, rounded down: it stays between both.
        for (int c = 0; c < size; ++c) {
          uint8_t& to = d[dx * size + c];
          to = static_cast<uint8_t>(to + (((s[sx * size + c] - to) * value) >> 8));
        }
      } else {
        std::memcpy(d + dx * size, s + sx * size, static_cast<size_t>(size));
      }
    }
  }

  if (!useAlphaChannel || (!dest.HasAlphaChannel() && !source.HasAlphaChannel())) return;
  Bitmap& destAlpha = dest.AlphaChannel();
  const Bitmap* sourceAlpha = source.AlphaChannelIfAny();
  for (int y = ys; y <= ye; ++y) {
    const uint8_t* m = Row(y);
    const uint8_t* sa = sourceAlpha ? sourceAlpha->GetScanLine(y - srcY0) : nullptr;
    uint8_t* da = destAlpha.GetScanLine(y - dstY0);
    for (int x = xs; x <= xe; ++x) {
      const int alpha = sa ? sa[x - srcX0] : 255;
      const int value = eightBit ? std::min<int>(alpha, m[x]) : (GetBit(m, x) ? alpha : 0);
      da[x - dstX0] = static_cast<uint8_t>(value);
    }
  }
  destAlpha.SetFull(false);
}

}  // namespace mondoray
