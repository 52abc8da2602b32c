/*
 * Stores the selection bits lazily and keeps the bounding rectangle in step with them.
 * AllocateBits only records the size and row length. The buffer is zero-filled on the first Row
 * call, and Row maps a y counted from the top onto the bottom-up storage. SetPixel widens the
 * rectangle but never shrinks it, so SyncRect rescans every pixel to rebuild it.
 */
#include "engine/selection_mask.h"

#include <algorithm>

#include "engine/bitmap.h"

namespace mondoray {

void SelectionMask::AllocateBits(int newWidth, int newHeight, int newBitsPerPixel) {
  bits_.clear();
  bits_.shrink_to_fit();
  width = std::max(0, newWidth);
  height = std::max(0, newHeight);
  // Any value other than 8 gives 1 bit per pixel.
  bitsPerPixel = newBitsPerPixel == 8 ? 8 : 1;
  // Each row is padded to a multiple of 4 bytes. For example, width 10 at 1 bpp gives (10+31)/32*4
  // = 4 bytes, and at 8 bpp gives (80+31)/32*4 = 12.
  rowLen = ((width * bitsPerPixel + 31) / 32) * 4;
  full = false;
  MarkEmpty();
}

void SelectionMask::EnsureBits() const {
  if (bits_.empty() && rowLen > 0 && height > 0) bits_.assign(static_cast<size_t>(rowLen) * height, 0);
}

uint8_t* SelectionMask::Row(int y) {
  EnsureBits();
  // y=0 maps to the last stored row.
  return bits_.data() + static_cast<size_t>(height - 1 - y) * rowLen;
}

const uint8_t* SelectionMask::Row(int y) const {
  EnsureBits();
  return bits_.data() + static_cast<size_t>(height - 1 - y) * rowLen;
}

void SelectionMask::SetPixel(int x, int y, int alpha) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // A zero alpha clears the pixel but leaves the rectangle as it is.
  if (alpha != 0) {
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
  uint8_t* row = Row(y);
  if (bitsPerPixel == 1)
    SetBit(row, x, alpha != 0);
  else
    row[x] = static_cast<uint8_t>(alpha);
}

int SelectionMask::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* row = Row(y);
  return bitsPerPixel == 1 ? (GetBit(row, x) ? 1 : 0) : row[x];
}

void SelectionMask::Empty() {
  std::fill(bits_.begin(), bits_.end(), 0);
  MarkEmpty();
}

void SelectionMask::SyncRect() {
  MarkEmpty();
  // Bits that were never allocated read as all zero, so the mask stays empty.
  if (bits_.empty()) return;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (GetPixel(x, y) != 0) {
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
      }
}

}  // namespace mondoray
