/*
 * Holds Bitmap's pixel storage and copying: a single large buffer of padded rows, an optional
 * Grey8 alpha Bitmap of the same size owned through alpha_, and a 256-entry palette. Allocate sets
 * the size fields only once the buffer exists, so a failed allocation leaves the bitmap empty, and
 * Assign and AssignImage build on it but throw std::bad_alloc instead. Rows are always reached
 * through GetScanLine, which turns the top-down index into the bottom-up offset.
 */
#include "engine/bitmap.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "engine/errors.h"
#include "engine/global_settings.h"
#include "engine/parallel_rows.h"

namespace mondoray {

Bitmap::Bitmap(Bitmap&&) noexcept = default;
Bitmap& Bitmap::operator=(Bitmap&&) noexcept = default;
Bitmap::~Bitmap() = default;

// Rounds each row's bits up to whole 32-bit words: width 5 at 24 bits per pixel is 120 bits, (120
// + 31) / 32 = 4 words, 16 bytes. It is worked out in 64 bits, so a very large width gives -1
// instead of overflowing.
int Bitmap::RowLenFor(int width, PixelFormat format) {
  int64_t len = (int64_t{width} * BitsPerPixel(format) + 31) / 32 * 4;
  return len > INT_MAX ? -1 : static_cast<int>(len);
}

bool Bitmap::Allocate(int width, int height, PixelFormat format) {
  // IsEmpty lets a repeated 0 x 0 request succeed even though it has no pixels.
  if (width == width_ && height == height_ && format == format_ && (pixels_ || IsEmpty())) return true;
  FreeImage();
  // Zero, negative or None requests end empty; only an exact 0 x 0 counts as success.
  if (width <= 0 || height <= 0 || format == PixelFormat::None) return width == 0 && height == 0;
  int rowLen = RowLenFor(width, format);
  if (rowLen < 0) return false;
  // Multiplied in size_t so that the row length times the height cannot overflow int.
  size_t bytes = static_cast<size_t>(rowLen) * static_cast<size_t>(height);
  try {
    pixels_ = AllocateLarge<uint8_t>(bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The size fields change only after the buffer exists.
  width_ = width;
  height_ = height;
  rowLen_ = rowLen;
  format_ = format;
  return true;
}

void Bitmap::FreeImage() {
  pixels_.reset();
  alpha_.reset();
  full_ = false;
  width_ = height_ = rowLen_ = 0;
  format_ = PixelFormat::None;
}

void Bitmap::Assign(const Bitmap& source) {
  if (&source == this) return;
  AssignImage(source);
  if (source.alpha_) {
    if (!alpha_) alpha_ = std::make_unique<Bitmap>();
    // The alpha Bitmap is reused when present; AssignImage's own Allocate keeps its buffer when
    // the size and format already match.
    alpha_->AssignImage(*source.alpha_);
    alpha_->full_ = source.alpha_->full_;
  } else {
    alpha_.reset();
  }
}

void Bitmap::AssignImage(const Bitmap& source) {
  if (&source == this) return;
  bool sameSize = source.width_ == width_ && source.height_ == height_;
  // Moved aside before Allocate, whose FreeImage would drop it; kept only when the size stays,
  // since the alpha must match the image.
  std::unique_ptr<Bitmap> keptAlpha = sameSize ? std::move(alpha_) : nullptr;
  // Clearing the pixels and size first frees the old buffer before the new one is taken, and stops
  // Allocate from reusing it.
  pixels_.reset();
  width_ = height_ = rowLen_ = 0;
  format_ = PixelFormat::None;
  // On failure the bitmap stays empty and the kept alpha is dropped with the throw.
  if (!source.IsEmpty() && !Allocate(source.width_, source.height_, source.format_)) throw std::bad_alloc();
  // On two threads for a large image: the copy's first write to fresh memory is what costs.
  ParallelRows(
      0, height_, width_,
      [&](int y) { std::memcpy(GetScanLine(y), source.GetScanLine(y), static_cast<size_t>(rowLen_)); }, [](int) {});
  palette_ = source.palette_;
  alpha_ = std::move(keptAlpha);
}

Bitmap& Bitmap::AlphaChannel() {
  if (!alpha_) {
    auto alpha = std::make_unique<Bitmap>();
    // Throws std::bad_alloc when the alpha buffer cannot be allocated.
    if (!alpha->Allocate(width_, height_, PixelFormat::Grey8)) throw std::bad_alloc();
    alpha->Fill(255);
    alpha->full_ = true;
    alpha_ = std::move(alpha);
  }
  return *alpha_;
}

void Bitmap::RemoveAlphaChannel(bool merge, RgbColour background) {
  if (!alpha_) return;
  // Only Rgb24 is merged; any other format just loses its alpha.
  if (merge && format_ == PixelFormat::Rgb24) {
    const Rgb bg = RgbOf(background);
    for (int y = 0; y < height_; ++y) {
      Rgb* px = RGBRow(y);
      const uint8_t* a = alpha_->GetScanLine(y);
      for (int x = 0; x < width_; ++x) {
        // Channel 200 over background 0 at alpha 128 gives (200 * 128) >> 8 = 100; at alpha 255 it
        // gives 199, not 200.
        px[x].b = static_cast<uint8_t>(bg.b + (((px[x].b - bg.b) * a[x]) >> 8));
        px[x].g = static_cast<uint8_t>(bg.g + (((px[x].g - bg.g) * a[x]) >> 8));
        px[x].r = static_cast<uint8_t>(bg.r + (((px[x].r - bg.r) * a[x]) >> 8));
      }
    }
  }
  alpha_.reset();
}

void Bitmap::CopyRectTo(Bitmap& dest, int sourceX, int sourceY, int destX, int destY, int width,
                           int height) const {
  // Rows are copied byte for byte, so the formats must match.
  if (dest.format_ != format_) throw Error("CopyRectTo needs two buffers of the same pixel format");
  // Clip against both buffers.
  if (sourceX < 0) { destX -= sourceX; width += sourceX; sourceX = 0; }
  if (sourceY < 0) { destY -= sourceY; height += sourceY; sourceY = 0; }
  if (destX < 0) { sourceX -= destX; width += destX; destX = 0; }
  if (destY < 0) { sourceY -= destY; height += destY; destY = 0; }
  // A negative origin shifts both origins and shortens the span: sourceX -3, destX 10, width 8
  // become 0, 13 and 5. The span is then cut to what fits in both buffers.
  width = std::min({width, width_ - sourceX, dest.width_ - destX});
  height = std::min({height, height_ - sourceY, dest.height_ - destY});
  if (width <= 0 || height <= 0) return;
  // A bilevel span may start in the middle of a byte, so it is copied bit by bit.
  if (format_ == PixelFormat::Bilevel) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* s = GetScanLine(sourceY + y);
      uint8_t* d = dest.GetScanLine(destY + y);
      for (int x = 0; x < width; ++x) SetBit(d, destX + x, GetBit(s, sourceX + x));
    }
    return;
  }
  // Every other format is taken as a whole number of bytes per pixel.
  const size_t bytesPerPixel = static_cast<size_t>(BitCount() / 8);
  for (int y = 0; y < height; ++y)
    std::memcpy(dest.GetScanLine(destY + y) + destX * bytesPerPixel, GetScanLine(sourceY + y) + sourceX * bytesPerPixel,
                width * bytesPerPixel);
}

void Bitmap::Fill(double value) {
  if (IsEmpty()) return;
  auto fillPixels = [&](const void* pixel, size_t size) {
    for (int y = 0; y < height_; ++y) {
      uint8_t* row = GetScanLine(y);
      for (int x = 0; x < width_; ++x) std::memcpy(row + x * size, pixel, size);
    }
  };
  auto fillBytes = [&](uint8_t byte) {
    for (int y = 0; y < height_; ++y) std::memset(GetScanLine(y), byte, static_cast<size_t>(rowLen_));
  };
  switch (format_) {
    // Whole bytes are set, so the row padding bits become 1 or 0 as well.
    case PixelFormat::Bilevel: fillBytes(value != 0 ? 0xFF : 0x00); break;
    case PixelFormat::Palette8:
    case PixelFormat::Grey8: fillBytes(static_cast<uint8_t>(static_cast<int64_t>(value))); break;
    case PixelFormat::Grey16: {
      auto v = static_cast<uint16_t>(value);
      fillPixels(&v, 2);
      break;
    }
    case PixelFormat::Float32: {
      auto v = static_cast<float>(value);
      fillPixels(&v, 4);
      break;
    }
    case PixelFormat::Rgb24:
    case PixelFormat::Rgb32: {
      Rgb c = RgbOf(static_cast<RgbColour>(static_cast<int64_t>(value)));
      // Bytes are laid out blue, green, red; the fourth byte, used only by Rgb32, is 0.
      uint8_t px[4] = {c.b, c.g, c.r, 0};
      fillPixels(px, format_ == PixelFormat::Rgb24 ? 3 : 4);
      break;
    }
    case PixelFormat::Rgb48: {
      Rgb c = RgbOf(static_cast<RgbColour>(static_cast<int64_t>(value)));
      // Multiplying by 257 widens 8 bits to 16 exactly: 255 becomes 65535 and 128 becomes 32896.
      Rgb48 px{static_cast<uint16_t>(c.r * 257), static_cast<uint16_t>(c.g * 257), static_cast<uint16_t>(c.b * 257)};
      fillPixels(&px, sizeof px);
      break;
    }
    case PixelFormat::Cmyk: {
      Rgb c = RgbOf(static_cast<RgbColour>(static_cast<int64_t>(value)));
      // K is 255 less the brightest channel: red 200, green 100, blue 50 give k 55 and cyan 0,
      // magenta 100, yellow 150.
      uint8_t k = static_cast<uint8_t>(255 - std::max({c.r, c.g, c.b}));
      Cmyk px{static_cast<uint8_t>(255 - c.r - k), static_cast<uint8_t>(255 - c.g - k),
               static_cast<uint8_t>(255 - c.b - k), k};
      fillPixels(&px, sizeof px);
      break;
    }
    // Any other format throws UnsupportedConversion, naming the format.
    default: throw UnsupportedConversion("Fill is not available for pixel format " + std::string(PixelFormatName(format_)));
  }
}

}  // namespace mondoray
