#pragma once
// SelectionMask: the view's selection map, 1 or 8 bits per pixel, rows stored bottom-up, with an
// inclusive bounding rectangle that is empty when x1 is INT32_MAX.

#include <cstdint>
#include <vector>

namespace mondoray {

class Bitmap;

class SelectionMask {
 public:
  static constexpr int kEmpty = 2147483647;

  // Releases the bits, sets the size, marks the mask empty; bits are allocated on first access.
  void AllocateBits(int width, int height, int bitsPerPixel);
  // Ignored outside the mask; a non-zero alpha widens the bounding rectangle.
  void SetPixel(int x, int y, int alpha);
  int GetPixel(int x, int y) const;
  bool IsEmpty() const { return x1 == kEmpty; }
  void Empty();
  void SyncRect();

  // Copies the selected pixels of the bounding rectangle from source to dest (same format).
  void CopyThroughMask(Bitmap& dest, const Bitmap& source, bool dstOnlyMask, bool srcOnlyMask,
                    bool useAlphaChannel) const;

  // Row y of the picture (0 = top); allocates the bits on first access.
  uint8_t* Row(int y);
  const uint8_t* Row(int y) const;

  int width = 0;
  int height = 0;
  int bitsPerPixel = 1;
  int rowLen = 0;
  int x1 = kEmpty, y1 = kEmpty, x2 = 0, y2 = 0;
  bool full = false;

 private:
  void MarkEmpty() {
    x1 = y1 = kEmpty;
    x2 = y2 = 0;
  }
  void EnsureBits() const;

  mutable std::vector<uint8_t> bits_;
};

}  // namespace mondoray
