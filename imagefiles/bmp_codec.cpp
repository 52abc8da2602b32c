#include "imagefiles/bmp_codec.h"

#include <cstring>
#include <vector>

#include "engine/numeric.h"
#include "imagefiles/dib_decode.h"
#include "imagefiles/le_bytes.h"

namespace mondoray {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

bool SniffBmp(std::span<const uint8_t> head) {
  if (head.size() < kFileHeaderSize + 4 || head[0] != 'B' || head[1] != 'M') return false;
  const uint32_t headerSize = LE32(head.data() + kFileHeaderSize);
  return headerSize == 12 || (headerSize >= 16 && headerSize <= 124);
}

void ReadBmp(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions&) {
  if (!SniffBmp(data)) throw CodecError("not a BMP file");
  const std::span<const uint8_t> dib = data.subspan(kFileHeaderSize);
  // Some writers leave the pixel offset zero or point it into the headers; the rows then
  // follow the colour table.
  const uint32_t offBits = LE32(data.data() + 10);
  std::optional<size_t> pixelOffset;
  if (offBits >= kFileHeaderSize + LE32(dib.data())) pixelOffset = offBits - kFileHeaderSize;
  DecodeDib(dib, pixelOffset, DibKind::File, bitmap, params);
  params.fileType = "BMP";
}

// Only Channels::Rgb changes what is written: under Auto a grey picture keeps the channels it
// has, as BMP files always did.
int WriteBmp(const std::string& path, const Bitmap& source, const FileInfo& params, const WriteOptions& options) {
  Bitmap converted;
  const Bitmap* image = &source;
  const PixelFormat f = source.Format();
  if (options.channels == Channels::Rgb ? f != PixelFormat::Rgb24
                                        : f != PixelFormat::Bilevel && f != PixelFormat::Grey8 &&
                                              f != PixelFormat::Palette8 && f != PixelFormat::Rgb24) {
    converted.Assign(source);
    converted.SetPixelFormat(PixelFormat::Rgb24);
    image = &converted;
  }
  const int width = image->Width(), height = image->Height();
  const int bitCount = image->BitCount();
  const int tableCount = bitCount == 1 ? 2 : bitCount == 8 ? 256 : 0;
  const uint64_t stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
  const uint64_t offBits = kFileHeaderSize + kInfoHeaderSize + 4 * static_cast<uint64_t>(tableCount);
  const uint64_t fileSize = offBits + stride * static_cast<uint64_t>(height);
  if (fileSize > UINT32_MAX) throw CodecError("the image is too large for a BMP file");

  // The whole file is built in memory and written in one go, like the other writers.
  std::vector<uint8_t> file(fileSize, 0);
  uint8_t* head = file.data();
  head[0] = 'B';
  head[1] = 'M';
  PutLE32(head + 2, static_cast<uint32_t>(fileSize));
  PutLE32(head + 10, static_cast<uint32_t>(offBits));
  uint8_t* info = head + kFileHeaderSize;
  PutLE32(info, kInfoHeaderSize);
  PutLE32(info + 4, static_cast<uint32_t>(width));
  PutLE32(info + 8, static_cast<uint32_t>(height));  // positive: rows stored bottom-up
  PutLE16(info + 12, 1);
  PutLE16(info + 14, static_cast<uint16_t>(bitCount));
  PutLE32(info + 20, static_cast<uint32_t>(stride * height));
  if (params.dpiX > 0 && params.dpiY > 0) {
    PutLE32(info + 24, static_cast<uint32_t>(Round(params.dpiX / 0.0254L)));
    PutLE32(info + 28, static_cast<uint32_t>(Round(params.dpiY / 0.0254L)));
  }
  PutLE32(info + 32, static_cast<uint32_t>(tableCount));
  uint8_t* table = info + kInfoHeaderSize;
  for (int i = 0; i < tableCount; ++i) {
    Rgb c{0, 0, 0};
    if (image->Format() == PixelFormat::Palette8) c = image->GetPalette(i);
    else if (bitCount == 1) c = i ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    else c = Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    table[4 * i] = c.b;
    table[4 * i + 1] = c.g;
    table[4 * i + 2] = c.r;
  }

  // The buffer's rows have the file's layout; the padding stays zero for a reproducible file.
  const size_t used = (static_cast<size_t>(width) * bitCount + 7) / 8;
  for (int r = 0; r < height; ++r) {
    uint8_t* row = file.data() + offBits + stride * static_cast<uint64_t>(r);
    std::memcpy(row, image->GetScanLine(height - 1 - r), used);
    if (bitCount == 1 && width % 8) row[used - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
  }
  WriteBytes(path, file);
  return image->Format() == PixelFormat::Bilevel || image->Format() == PixelFormat::Grey8 ? 1 : 3;
}

}  // namespace

ImageCodec BmpCodec() { return ImageCodec{"BMP", {".bmp", ".dib"}, SniffBmp, ReadBmp, WriteBmp}; }

}  // namespace mondoray
