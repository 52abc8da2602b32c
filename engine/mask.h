#pragma once
// TIEMask: the view's selection map, 1 or 8 bits per pixel, rows stored bottom-up, with an
// inclusive bounding rectangle that is empty when X1 is INT32_MAX.

#include <cstdint>
#include <vector>

namespace mondoray {

class TIEBitmap;

class TIEMask {
 public:
  static constexpr int kEmpty = 2147483647;

  // Releases the bits, sets the size, marks the mask empty; bits are allocated on first access.
  void AllocateBits(int width, int height, int bitsPerPixel);
  // Ignored outside the mask; a non-zero alpha widens the bounding rectangle.
  void SetPixel(int x, int y, int alpha);
  int GetPixel(int x, int y) const;
  bool IsEmpty() const { return X1 == kEmpty; }
  void Empty();
  void SyncRect();

  // Copies the selected pixels of the bounding rectangle from source to dest (same format).
  void CopyIEBitmap(TIEBitmap& dest, const TIEBitmap& source, bool dstOnlyMask, bool srcOnlyMask,
                    bool useAlphaChannel) const;

  // Row y of the picture (0 = top); allocates the bits on first access.
  uint8_t* Row(int y);
  const uint8_t* Row(int y) const;

  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 1;
  int Rowlen = 0;
  int X1 = kEmpty, Y1 = kEmpty, X2 = 0, Y2 = 0;
  bool Full = false;

 private:
  void MarkEmpty() {
    X1 = Y1 = kEmpty;
    X2 = Y2 = 0;
  }
  void EnsureBits() const;

  mutable std::vector<uint8_t> bits_;
};

}  // namespace mondoray
