/*
 * Keeps a selection map whose bits are allocated on first row access, plus a bounding rectangle.
 * SetPixel widens the rectangle and SyncRect recomputes it from the bits.
 */
#include "engine/mask.h"

#include <algorithm>

#include "engine/bitmap.h"

namespace mondoray {

void TIEMask::AllocateBits(int width, int height, int bitsPerPixel) {
  bits_.clear();
  bits_.shrink_to_fit();
  Width = std::max(0, width);
  Height = std::max(0, height);
  BitsPerPixel = bitsPerPixel == 8 ? 8 : 1;
  // Rows are padded to 4 bytes: width 10 at 1 bit gives 4 bytes, at 8 bits 12.
  Rowlen = ((Width * BitsPerPixel + 31) / 32) * 4;
  Full = false;
  MarkEmpty();
}

void TIEMask::EnsureBits() const {
  if (bits_.empty() && Rowlen > 0 && Height > 0) bits_.assign(static_cast<size_t>(Rowlen) * Height, 0);
}

uint8_t* TIEMask::Row(int y) {
  EnsureBits();
  // Rows are stored bottom-up: y 0 is the last row in memory.
  return bits_.data() + static_cast<size_t>(Height - 1 - y) * Rowlen;
}

const uint8_t* TIEMask::Row(int y) const {
  EnsureBits();
  return bits_.data() + static_cast<size_t>(Height - 1 - y) * Rowlen;
}

void TIEMask::SetPixel(int x, int y, int alpha) {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return;
  // Clearing a pixel never shrinks the rectangle; SyncRect does that.
  if (alpha != 0) {
    X1 = std::min(X1, x);
    Y1 = std::min(Y1, y);
    X2 = std::max(X2, x);
    Y2 = std::max(Y2, y);
  }
  uint8_t* row = Row(y);
  if (BitsPerPixel == 1)
    SetBit(row, x, alpha != 0);
  else
    row[x] = static_cast<uint8_t>(alpha);
}

int TIEMask::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
  const uint8_t* row = Row(y);
  return BitsPerPixel == 1 ? (GetBit(row, x) ? 1 : 0) : row[x];
}

void TIEMask::Empty() {
  // Keeps the allocation and only zeroes it.
  std::fill(bits_.begin(), bits_.end(), 0);
  MarkEmpty();
}

void TIEMask::SyncRect() {
  MarkEmpty();
  // Bits never allocated mean nothing is selected, and scanning through GetPixel would allocate
  // them.
  if (bits_.empty()) return;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      if (GetPixel(x, y) != 0) {
        X1 = std::min(X1, x);
        Y1 = std::min(Y1, y);
        X2 = std::max(X2, x);
        Y2 = std::max(Y2, y);
      }
}

}  // namespace mondoray
