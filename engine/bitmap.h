#pragma once
// TIEBitmap: the raster every part of the program reads and writes.
// Rows are padded to 4 bytes and stored bottom-up; callers reach a row only by its index
// through GetScanLine (0 = top row), never by stepping a pointer from one row to the next.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/large_buffer.h"
#include "engine/pixel_format.h"

namespace mondoray {

class TIEBitmap {
 public:
  TIEBitmap() = default;
  TIEBitmap(const TIEBitmap&) = delete;
  TIEBitmap& operator=(const TIEBitmap&) = delete;
  TIEBitmap(TIEBitmap&&) noexcept;
  TIEBitmap& operator=(TIEBitmap&&) noexcept;
  ~TIEBitmap();

  // Keeps the buffer when size and format already match; otherwise frees pixels and alpha
  // and allocates anew (content undefined). On failure the buffer is left 0 x 0 and false returned.
  bool Allocate(int width, int height, TIEPixelFormat format);
  // Frees everything: 0 x 0, ienull.
  void FreeImage();

  int Width() const { return width_; }
  int Height() const { return height_; }
  TIEPixelFormat PixelFormat() const { return format_; }
  int BitCount() const { return BitsPerPixel(format_); }
  int RowLen() const { return rowLen_; }
  bool IsEmpty() const { return width_ == 0 || height_ == 0 || format_ == ienull; }
  static int RowLenFor(int width, TIEPixelFormat format);

  uint8_t* GetScanLine(int row) { return pixels_.get() + static_cast<size_t>(height_ - 1 - row) * rowLen_; }
  const uint8_t* GetScanLine(int row) const {
    return pixels_.get() + static_cast<size_t>(height_ - 1 - row) * rowLen_;
  }
  TRGB* RGBRow(int row) { return reinterpret_cast<TRGB*>(GetScanLine(row)); }
  const TRGB* RGBRow(int row) const { return reinterpret_cast<const TRGB*>(GetScanLine(row)); }

  // Palette (meaningful for ie8p).
  TRGB GetPalette(int index) const { return palette_[static_cast<size_t>(index) & 0xFF]; }
  void SetPalette(int index, TRGB value) { palette_[static_cast<size_t>(index) & 0xFF] = value; }
  int PaletteLength() const { return format_ == ie8p ? 256 : 0; }
  void CopyPaletteTo(TIEBitmap& dest) const { dest.palette_ = palette_; }

  // Exact copy: size, format, rows, alpha channel (removed when the source has none), palette.
  void Assign(const TIEBitmap& source);
  // Copy of size, format, rows and palette; the own alpha channel is kept only when the size
  // stays the same.
  void AssignImage(const TIEBitmap& source);

  // Converts in place; no effect when the format is already the requested one.
  // Throws UnsupportedConversion for pairs this program never needs.
  void SetPixelFormat(TIEPixelFormat format);
  // The automatic format choice of the processing frame.
  bool CheckFormat(TIEPixelFormatSet allowed, bool autoConvert);
  static bool CanConvert(TIEPixelFormat from, TIEPixelFormat to);

  // The alpha channel is an ie8g buffer of the same size; asking for it creates it filled with 255.
  TIEBitmap& AlphaChannel();
  bool HasAlphaChannel() const { return alpha_ != nullptr; }
  const TIEBitmap* AlphaChannelIfAny() const { return alpha_.get(); }
  // With merge on an ie24RGB image, each channel c becomes bg + floor((c - bg) * alpha / 256).
  void RemoveAlphaChannel(bool merge = false, TColor background = clBlack);
  // True when the alpha buffer is known to hold only 255.
  bool Full() const { return full_; }
  void SetFull(bool full) { full_ = full; }

  void CopyRectTo(TIEBitmap& dest, int sourceX, int sourceY, int destX, int destY, int width, int height) const;
  void Fill(double value);

 private:
  int width_ = 0;
  int height_ = 0;
  int rowLen_ = 0;
  TIEPixelFormat format_ = ienull;
  LargeBuffer<uint8_t> pixels_;
  std::unique_ptr<TIEBitmap> alpha_;
  bool full_ = false;
  std::array<TRGB, 256> palette_{};
};

// One row of source converted into dst (a row of format to) as SetPixelFormat would; false when
// the pair has no conversion.
bool ConvertScanLine(const TIEBitmap& source, int row, TIEPixelFormat to, uint8_t* dst);

// Bytes 0x80 >> (x mod 8) of byte x div 8: 1-bit rows hold the leftmost pixel in the top bit.
inline bool GetBit(const uint8_t* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }
inline void SetBit(uint8_t* row, int x, bool on) {
  if (on)
    row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  else
    row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
}

}  // namespace mondoray
