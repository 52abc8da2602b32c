#pragma once
// Bitmap: the raster every part of the program reads and writes.
// Rows are padded to 4 bytes and stored bottom-up; callers reach a row only by its index
// through GetScanLine (0 = top row), never by stepping a pointer from one row to the next.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/large_buffer.h"
#include "engine/pixel_format.h"

namespace mondoray {

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  Bitmap(Bitmap&&) noexcept;
  Bitmap& operator=(Bitmap&&) noexcept;
  ~Bitmap();

  // Keeps the buffer when size and format already match; otherwise frees pixels and alpha
  // and allocates anew (content undefined). On failure the buffer is left 0 x 0 and false returned.
  bool Allocate(int width, int height, PixelFormat format);
  // Frees everything: 0 x 0, PixelFormat::None.
  void FreeImage();

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  int BitCount() const { return BitsPerPixel(format_); }
  int RowLen() const { return rowLen_; }
  bool IsEmpty() const { return width_ == 0 || height_ == 0 || format_ == PixelFormat::None; }
  static int RowLenFor(int width, PixelFormat format);

  uint8_t* GetScanLine(int row) { return pixels_.get() + static_cast<size_t>(height_ - 1 - row) * rowLen_; }
  const uint8_t* GetScanLine(int row) const {
    return pixels_.get() + static_cast<size_t>(height_ - 1 - row) * rowLen_;
  }
  Rgb* RGBRow(int row) { return reinterpret_cast<Rgb*>(GetScanLine(row)); }
  const Rgb* RGBRow(int row) const { return reinterpret_cast<const Rgb*>(GetScanLine(row)); }

  // Palette (meaningful for PixelFormat::Palette8).
  Rgb GetPalette(int index) const { return palette_[static_cast<size_t>(index) & 0xFF]; }
  void SetPalette(int index, Rgb value) { palette_[static_cast<size_t>(index) & 0xFF] = value; }
  int PaletteLength() const { return format_ == PixelFormat::Palette8 ? 256 : 0; }
  void CopyPaletteTo(Bitmap& dest) const { dest.palette_ = palette_; }

  // Exact copy: size, format, rows, alpha channel (removed when the source has none), palette.
  void Assign(const Bitmap& source);
  // Copy of size, format, rows and palette; the own alpha channel is kept only when the size
  // stays the same.
  void AssignImage(const Bitmap& source);

  // Converts in place; no effect when the format is already the requested one.
  // Throws UnsupportedConversion for pairs this program never needs.
  void SetPixelFormat(PixelFormat format);
  // The automatic format choice of the processing frame.
  bool CheckFormat(PixelFormatSet allowed, bool autoConvert);
  static bool CanConvert(PixelFormat from, PixelFormat to);

  // The alpha channel is an PixelFormat::Grey8 buffer of the same size; asking for it creates it filled with 255.
  Bitmap& AlphaChannel();
  bool HasAlphaChannel() const { return alpha_ != nullptr; }
  const Bitmap* AlphaChannelIfAny() const { return alpha_.get(); }
  // With merge on an PixelFormat::Rgb24 image, each channel c becomes bg + floor((c - bg) * alpha / 256).
  void RemoveAlphaChannel(bool merge = false, RgbColour background = kBlackColour);
  // True when the alpha buffer is known to hold only 255.
  bool Full() const { return full_; }
  void SetFull(bool full) { full_ = full; }

  void CopyRectTo(Bitmap& dest, int sourceX, int sourceY, int destX, int destY, int width, int height) const;
  void Fill(double value);

 private:
  int width_ = 0;
  int height_ = 0;
  int rowLen_ = 0;
  PixelFormat format_ = PixelFormat::None;
  LargeBuffer<uint8_t> pixels_;
  std::unique_ptr<Bitmap> alpha_;
  bool full_ = false;
  std::array<Rgb, 256> palette_{};
};

// One row of source converted into dst (a row of format to) as SetPixelFormat would; false when
// the pair has no conversion.
bool ConvertScanLine(const Bitmap& source, int row, PixelFormat to, uint8_t* dst);

// Bytes 0x80 >> (x mod 8) of byte x div 8: 1-bit rows hold the leftmost pixel in the top bit.
inline bool GetBit(const uint8_t* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }
inline void SetBit(uint8_t* row, int x, bool on) {
  if (on)
    row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
  else
    row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
}

}  // namespace mondoray
