/*
 * Turns a device-independent bitmap, as a bitmap file or an icon image holds it, into a Bitmap,
 * and its resolution into FileInfo. ParseHeader reads whichever header size the data starts with
 * into a DibHeader, rejects the depths and compressions the decoder lacks and fills in default
 * channel masks. DecodeDib then reads the colour table, picks the pixel format and allocates, and
 * hands the pixels to DecodeRle or, one stored row at a time, to DecodeRow. Bit-field pixels are
 * scaled through one Channel per mask, and an alpha channel is kept only when it both shows and
 * hides something. Icons, whose stored height covers colour rows and an AND mask, fall back to
 * that mask when the pixels carry no alpha.
 */
#include "imagefiles/dib_decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "engine/numeric.h"
#include "imagefiles/codec.h"
#include "imagefiles/le_bytes.h"

namespace mondoray {

namespace {

// Compression codes as the header stores them; under an OS/2 header, codes 3 and 4 are rejected by
// ParseHeader rather than read as these.
constexpr uint32_t kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitfields = 3, kAlphaBitfields = 6;

struct DibHeader {
  uint32_t headerSize = 0;
  int64_t width = 0;
  int64_t height = 0;  // always positive; the row order is in topDown
  bool topDown = false;
  int bitCount = 0;
  uint32_t compression = kRGB;
  uint32_t colorsUsed = 0;
  // Byte offset in dib of the first colour table entry, moved past any masks that follow the
  // header; entries are 3 bytes for the 12-byte header and 4 otherwise.
  size_t tableStart = 0;
  size_t tableEntrySize = 4;
  // Zero where the header gives no mask; a zero alpha mask means the pixels carry no alpha.
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
};

// Each field is read only when headerSize reaches past its offset, and headerSize is checked
// against dib first, so no read leaves the data.
DibHeader ParseHeader(std::span<const uint8_t> dib, DibKind kind) {
  if (dib.size() < 4) throw CodecError("the bitmap header is truncated");
  const uint8_t* p = dib.data();
  DibHeader h;
  h.headerSize = LE32(p);
  if (h.headerSize > dib.size()) throw CodecError("the bitmap header is truncated");
  if (h.headerSize == 12) {  // the oldest header: 16-bit sizes, 3-byte colour table entries
    h.width = LE16(p + 4);
    h.height = LE16(p + 6);
    h.bitCount = LE16(p + 10);
    h.tableEntrySize = 3;
    h.tableStart = 12;
  } else if (h.headerSize >= 16) {
    h.width = LE32s(p + 4);
    const int64_t height = LE32s(p + 8);
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    h.bitCount = LE16(p + 14);
    if (h.headerSize >= 20) h.compression = LE32(p + 16);
    if (h.headerSize >= 28) h.xPelsPerMeter = LE32s(p + 24);
    if (h.headerSize >= 32) h.yPelsPerMeter = LE32s(p + 28);
    if (h.headerSize >= 36) h.colorsUsed = LE32(p + 32);
    // The second OS/2 header (16..64 bytes) gives compressions 3 and 4 other meanings.
    const bool os2 = h.headerSize < 40 || h.headerSize == 64;
    if (os2 && (h.compression == 3 || h.compression == 4))
      throw CodecError("OS/2 bitmaps with Huffman or 24-bit RLE compression are not supported");
    h.tableStart = h.headerSize;
    if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
      // A header of 52 bytes or more holds the masks at offset 40; a shorter Windows header, or an
      // OS/2 header with compression 6, has them right after it, and the colour table then starts
      // after them.
      if (!os2 && h.headerSize >= 52) {
        for (int i = 0; i < 3; ++i) h.masks[i] = LE32(p + 40 + 4 * i);
        if (h.headerSize >= 56) h.masks[3] = LE32(p + 52);
      } else {
        // The masks follow the 40-byte header.
        const size_t count = h.compression == kAlphaBitfields ? 4 : 3;
        // Example: a 40-byte header with compression 3 needs at least 52 bytes of data, and its
        // colour table starts at byte 52.
        if (dib.size() < h.headerSize + 4 * count) throw CodecError("the bitmap's colour masks are truncated");
        for (size_t i = 0; i < count; ++i) h.masks[i] = LE32(p + h.headerSize + 4 * i);
        h.tableStart += 4 * count;
      }
    }
  } else {
    throw CodecError("the bitmap header has an invalid size (" + std::to_string(h.headerSize) + " bytes)");
  }
  if (kind == DibKind::Icon) {
    if (h.topDown) throw CodecError("the icon's bitmap has an invalid height");
    // Example: an icon header giving height 64 describes a 32-row picture.
    h.height /= 2;  // colour rows and AND mask
  }

  switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: throw CodecError("unsupported bitmap depth of " + std::to_string(h.bitCount) + " bits per pixel");
  }
  // RLE8 is accepted only at 8 bits, RLE4 only at 4, and bit fields only at 16 or 32; uncompressed
  // data is accepted at any depth that passed the check above.
  const bool valid = h.compression == kRGB || (h.compression == kRLE8 && h.bitCount == 8) ||
                     (h.compression == kRLE4 && h.bitCount == 4) ||
                     ((h.compression == kBitfields || h.compression == kAlphaBitfields) &&
                      (h.bitCount == 16 || h.bitCount == 32));
  if (!valid)
    throw CodecError("unsupported bitmap compression " + std::to_string(h.compression) + " at " +
                     std::to_string(h.bitCount) + " bits per pixel");
  // DecodeRle places rows by counting up from the bottom row, so a negative height has no meaning
  // there.
  if (h.topDown && (h.compression == kRLE8 || h.compression == kRLE4))
    throw CodecError("a run-length compressed bitmap cannot be stored top-down");
  // Uncompressed 16-bit pixels are 5 bits a channel with the top bit unused; 32-bit pixels are 8
  // bits each, and their top byte is read as alpha only for icons.
  if (h.compression == kRGB && h.bitCount == 16) h.masks = {0x7C00, 0x03E0, 0x001F, 0};
  if (h.compression == kRGB && h.bitCount == 32)
    h.masks = {0xFF0000, 0xFF00, 0xFF, kind == DibKind::Icon ? 0xFF000000u : 0u};
  return h;
}

// One channel of a bit-field pixel, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  explicit Channel(uint32_t m) : mask(m) {
    if (m != 0) {
      // Example: mask 0x7C00 gives shift 10 and max 31.
      shift = std::countr_zero(m);
      max = m >> shift;
    }
  }
  uint8_t operator()(uint32_t pixel) const {
    if (max == 0) return 0;
    // Rounds to the nearest level: with max 31, v = 16 gives (4080 + 15) / 31 = 132 and v = 31
    // gives 255. A zero mask gives 0 for every pixel.
    const uint64_t v = (pixel & mask) >> shift;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

// True only for a full 256-entry table whose entry i is grey level i, so each index is already its
// own grey value.
bool IsGreyRamp(const std::array<Rgb, 256>& table, size_t count) {
  if (count != 256) return false;
  for (size_t i = 0; i < 256; ++i)
    if (table[i].r != i || table[i].g != i || table[i].b != i) return false;
  return true;
}

void DecodeRle(std::span<const uint8_t> dib, size_t start, const DibHeader& h, Bitmap& bitmap) {
  const bool rle4 = h.compression == kRLE4;
  const int width = bitmap.Width(), height = bitmap.Height();
  // Clearing first gives index 0 to every pixel the codes skip, whether by end of line, by a move
  // or by ending early.
  for (int y = 0; y < height; ++y) std::memset(bitmap.GetScanLine(y), 0, static_cast<size_t>(width));
  // Positions count from the bottom row; pixels beyond the picture are dropped.
  int64_t x = 0, y = 0;
  // Writes at (x, y), counting y from the bottom row, and advances x even past the width, so the
  // rest of an overlong row is dropped.
  auto put = [&](uint8_t index) {
    if (x < width) bitmap.GetScanLine(height - 1 - static_cast<int>(y))[x] = index;
    ++x;
  };
  const uint8_t* d = dib.data();
  const size_t size = dib.size();
  size_t pos = start;
  // The data ends with the end-of-bitmap mark or by moving past the last row.
  while (y < height) {
    if (pos + 2 > size) throw CodecError("the pixel data is truncated");
    const uint8_t count = d[pos], value = d[pos + 1];
    pos += 2;
    if (count > 0) {
      // An RLE4 run alternates the high and low nibble of value, high first: count 5 with value
      // 0x12 gives 1, 2, 1, 2, 1.
      for (int i = 0; i < count; ++i) put(rle4 ? static_cast<uint8_t>(i & 1 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // move by dx, dy
      if (pos + 2 > size) throw CodecError("the pixel data is truncated");
      x += d[pos];
      y += d[pos + 1];
      pos += 2;
    } else {  // literal pixels, padded to an even byte count
      // Example: an RLE4 literal of 5 pixels takes 3 bytes and is padded to 4; an RLE8 literal of
      // 3 takes 3 bytes and is also padded to 4.
      const size_t bytes = rle4 ? (value + 1u) / 2 : value;
      if (pos + bytes > size) throw CodecError("the pixel data is truncated");
      for (int i = 0; i < value; ++i)
        put(rle4 ? static_cast<uint8_t>(i & 1 ? d[pos + i / 2] & 15 : d[pos + i / 2] >> 4) : d[pos + i]);
      pos += bytes + (bytes & 1);
    }
  }
}

// Decodes one stored row of an uncompressed bitmap; alpha is null unless the pixels carry it.
void DecodeRow(const uint8_t* src, const DibHeader& h, bool invertBits, const std::array<Channel, 4>& channels,
               uint8_t* dst, uint8_t* alpha, int width, PixelFormat format) {
  switch (h.bitCount) {
    case 1:
      // The packed bits are kept, and flipped when the table lists white first, so both table
      // orders come out with the same bit meaning.
      if (format == PixelFormat::Bilevel) {
        const size_t bytes = (static_cast<size_t>(width) + 7) / 8;
        for (size_t i = 0; i < bytes; ++i) dst[i] = invertBits ? static_cast<uint8_t>(~src[i]) : src[i];
      } else {
        // Otherwise each bit, most significant first, becomes one palette index byte.
        for (int x = 0; x < width; ++x) dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
      }
      break;
    case 4:
      // High nibble first: pixels 0 and 1 both come from byte 0.
      for (int x = 0; x < width; ++x) dst[x] = x & 1 ? src[x >> 1] & 15 : src[x >> 1] >> 4;
      break;
    case 8: std::memcpy(dst, src, static_cast<size_t>(width)); break;
    // Stored as blue, green, red, the same byte order the bit-field path below writes, so the row
    // is copied unchanged.
    case 24: std::memcpy(dst, src, static_cast<size_t>(width) * 3); break;
    default: {  // 16 and 32 bits through the channel masks
      const int bytes = h.bitCount / 8;
      for (int x = 0; x < width; ++x) {
        const uint8_t* s = src + static_cast<size_t>(x) * bytes;
        const uint32_t pixel = bytes == 2 ? LE16(s) : LE32(s);
        dst[3 * x + 2] = channels[0](pixel);
        dst[3 * x + 1] = channels[1](pixel);
        dst[3 * x] = channels[2](pixel);
        if (alpha) alpha[x] = channels[3](pixel);
      }
    }
  }
}

// Applies an icon's AND mask (1 = transparent) when it is present in full and hides anything.
void ApplyIconMask(std::span<const uint8_t> dib, size_t maskStart, Bitmap& bitmap) {
  const int width = bitmap.Width(), height = bitmap.Height();
  // Mask rows hold 1 bit a pixel, padded to 4 bytes: width 16 gives 4 bytes and width 33 gives 8.
  const size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
  // Dividing instead of multiplying keeps the size check from overflowing. A short mask leaves the
  // icon opaque rather than failing the read.
  if (maskStart > dib.size() || (dib.size() - maskStart) / stride < static_cast<size_t>(height)) return;
  bool anyHidden = false;
  // A mask with no bit set adds no alpha channel at all.
  for (int r = 0; r < height && !anyHidden; ++r)
    for (int x = 0; x < width && !anyHidden; ++x) anyHidden = GetBit(dib.data() + maskStart + r * stride, x);
  if (!anyHidden) return;
  Bitmap& alpha = bitmap.AlphaChannel();
  for (int r = 0; r < height; ++r) {
    const uint8_t* bits = dib.data() + maskStart + r * stride;
    // Mask rows are stored bottom row first, like the colour rows.
    uint8_t* a = alpha.GetScanLine(height - 1 - r);
    for (int x = 0; x < width; ++x) a[x] = GetBit(bits, x) ? 0 : 255;
  }
  alpha.SetFull(false);
}

}  // namespace

// pixelOffset, when given, is where the pixels start in dib and also bounds the colour table;
// without it, the pixels follow the table directly. Throws CodecError on a header, table or pixel
// data it cannot use.
void DecodeDib(std::span<const uint8_t> dib, std::optional<size_t> pixelOffset, DibKind kind, Bitmap& bitmap,
               FileInfo& params) {
  const DibHeader h = ParseHeader(dib, kind);

  // Colour table, limited to what lies before the pixels.
  std::array<Rgb, 256> table{};
  size_t tableCount = 0;
  if (h.bitCount <= 8) {
    const size_t full = size_t{1} << h.bitCount;
    // Example: an 8-bit bitmap with colorsUsed 0 has 600 bytes between tableStart and the pixels.
    // That is a full table of 256, but only 150 four-byte entries are available, so 150 are read.
    tableCount = h.headerSize == 12 || h.colorsUsed == 0 ? full : std::min<size_t>(h.colorsUsed, 256);
    const size_t tableEnd = std::min(pixelOffset.value_or(dib.size()), dib.size());
    const size_t available = tableEnd > h.tableStart ? (tableEnd - h.tableStart) / h.tableEntrySize : 0;
    tableCount = std::min(tableCount, available);
    if (tableCount == 0) throw CodecError("the bitmap's colour table is missing");
    for (size_t i = 0; i < tableCount; ++i) {
      const uint8_t* e = dib.data() + h.tableStart + i * h.tableEntrySize;
      table[i] = Rgb{e[0], e[1], e[2]};
    }
  }
  // When pixelOffset is absent, the pixels begin right after the entries actually read.
  const size_t pixelStart = pixelOffset.value_or(h.tableStart + tableCount * h.tableEntrySize);
  if (pixelStart > dib.size()) throw CodecError("the pixel data is missing");

  PixelFormat format = PixelFormat::Rgb24;
  bool invertBits = false;
  if (h.bitCount <= 8) {
    format = PixelFormat::Palette8;
    // Only standalone files become Bilevel or Grey8; icons always keep a palette.
    if (kind == DibKind::File) {
      const Rgb black{0, 0, 0}, white{255, 255, 255};
      if (h.bitCount == 1 && tableCount == 2 && ((table[0] == black && table[1] == white) ||
                                                 (table[0] == white && table[1] == black))) {
        format = PixelFormat::Bilevel;
        invertBits = table[0] == white;
      } else if (h.bitCount == 8 && IsGreyRamp(table, tableCount)) {
        format = PixelFormat::Grey8;
      }
    }
  }

  const bool rle = h.compression == kRLE8 || h.compression == kRLE4;
  // Rows are padded to 4 bytes: width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes, 30 of
  // them pixels.
  const int64_t stride = (h.width * h.bitCount + 31) / 32 * 4;
  CheckImageSize(h.width, h.height);
  if (!rle) {
    // The last row's padding may be missing; its pixels may not.
    const int64_t needed = stride * (h.height - 1) + (h.width * h.bitCount + 7) / 8;
    // Example: width 10, height 2 at 24 bits needs 32 + 30 = 62 bytes. pixelStart is at most
    // dib.size() here, so the subtraction cannot wrap.
    if (static_cast<int64_t>(dib.size() - pixelStart) < needed) throw CodecError("the pixel data is truncated");
  }
  const int width = static_cast<int>(h.width), height = static_cast<int>(h.height);
  AllocateOrThrow(bitmap, width, height, format);
  // Indices past tableCount get table's zero-initialised entries.
  if (format == PixelFormat::Palette8)
    for (int i = 0; i < 256; ++i) bitmap.SetPalette(i, table[static_cast<size_t>(i)]);

  if (rle) {
    DecodeRle(dib, pixelStart, h, bitmap);
  } else {
    const std::array<Channel, 4> channels = {Channel(h.masks[0]), Channel(h.masks[1]), Channel(h.masks[2]),
                                             Channel(h.masks[3])};
    // Only 16- and 32-bit pixels carry alpha, and only with a nonzero alpha mask, which
    // ParseHeader supplies for uncompressed 32-bit icons.
    const bool pixelAlpha = h.bitCount >= 16 && h.masks[3] != 0;
    Bitmap* alpha = pixelAlpha ? &bitmap.AlphaChannel() : nullptr;
    for (int r = 0; r < height; ++r) {
      // Stored rows run from bottom to top unless topDown is set.
      const int row = h.topDown ? r : height - 1 - r;
      DecodeRow(dib.data() + pixelStart + static_cast<size_t>(stride) * r, h, invertBits, channels,
                bitmap.GetScanLine(row), alpha ? alpha->GetScanLine(row) : nullptr, width, format);
    }
    if (alpha) {
      // Writers that fill the alpha bits with zeros mean an opaque picture.
      bool anyVisible = false, anyHidden = false;
      for (int y = 0; y < height; ++y) {
        const uint8_t* a = alpha->GetScanLine(y);
        for (int x = 0; x < width; ++x) {
          anyVisible = anyVisible || a[x] != 0;
          anyHidden = anyHidden || a[x] != 255;
        }
      }
      // Alpha that hides nothing is dropped as well, so a fully opaque picture carries no alpha
      // channel.
      if (!anyVisible || !anyHidden) {
        bitmap.RemoveAlphaChannel();
        alpha = nullptr;
      } else {
        alpha->SetFull(false);
      }
    }
    // The AND mask starts right after the colour rows; height was already halved, so it counts the
    // colour rows only.
    if (kind == DibKind::Icon && !alpha)
      ApplyIconMask(dib, pixelStart + static_cast<size_t>(stride) * height, bitmap);
  }

  // Example: 2835 pixels a metre × 0.0254 = 72.009, giving 72 dpi. A zero or negative value on
  // either axis leaves params unchanged.
  if (h.xPelsPerMeter > 0 && h.yPelsPerMeter > 0) {
    params.dpiX = static_cast<int>(Round(h.xPelsPerMeter * 0.0254L));
    params.dpiY = static_cast<int>(Round(h.yPelsPerMeter * 0.0254L));
  }
}

}  // namespace mondoray
