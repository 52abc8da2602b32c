/*
 * Reads Windows icon and cursor files. It checks the 6-byte header, scans the 16-byte directory
 * entries for the largest complete image (the deepest wins a tie), and decodes that image as PNG
 * through the PNG codec or else as a DIB of kind Icon. fileType is set to ICO after either
 * decoder, so it replaces what the PNG reader sets.
 */
#include "imagefiles/ico_codec.h"

#include "imagefiles/dib_decode.h"
#include "imagefiles/le_bytes.h"
#include "imagefiles/png_codec.h"

namespace mondoray {

namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kEntrySize = 16;

// Reserved word 0, type 1 (icon) or 2 (cursor), at least one entry whose directory fits.
bool SniffIco(std::span<const uint8_t> head) {
  if (head.size() < kHeaderSize + kEntrySize) return false;
  const uint16_t type = LE16(head.data() + 2), count = LE16(head.data() + 4);
  // Sniffing reads only the first entry. With a count of 2, that entry's data offset must be at
  // least 6 + 32 = 38.
  if (LE16(head.data()) != 0 || (type != 1 && type != 2) || count == 0) return false;
  // The first image lies behind the directory.
  return LE32(head.data() + kHeaderSize + 12) >= kHeaderSize + kEntrySize * count;
}

void ReadIco(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options) {
  if (!SniffIco(data)) throw CodecError("not an icon file");
  const size_t count = LE16(data.data() + 4);
  // The sniff checked one entry, so the whole directory must be present before the loop reads
  // count entries.
  if (data.size() < kHeaderSize + kEntrySize * count) throw CodecError("the icon directory is truncated");

  // The largest picture wins, then the deepest; a size byte of 0 means 256.
  size_t best = count;
  int64_t bestArea = -1;
  int bestDepth = -1;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = data.data() + kHeaderSize + kEntrySize * i;
    const uint32_t size = LE32(e + 8), offset = LE32(e + 12);
    // Empty entries and entries whose data runs past the file are skipped. Comparing against
    // data.size() - offset keeps offset + size from overflowing.
    if (offset >= data.size() || size == 0 || size > data.size() - offset) continue;
    // Byte 0 is the width and byte 1 the height, so 0 and 16 give 256 x 16 = 4096. The bit depth
    // is at byte 6.
    const int64_t area = int64_t{e[0] ? e[0] : 256} * (e[1] ? e[1] : 256);
    const int depth = LE16(e + 6);
    if (area > bestArea || (area == bestArea && depth > bestDepth)) {
      best = i;
      bestArea = area;
      bestDepth = depth;
    }
  }
  // best keeps its starting value count only when no entry passed the check.
  if (best == count) throw CodecError("the icon holds no complete image");
  const uint8_t* e = data.data() + kHeaderSize + kEntrySize * best;
  const std::span<const uint8_t> image = data.subspan(LE32(e + 12), LE32(e + 8));

  const ImageCodec png = PngCodec();
  if (png.sniff(image)) {
    png.read(image, bitmap, params, options);
  } else {
    DecodeDib(image, std::nullopt, DibKind::Icon, bitmap, params);
  }
  params.fileType = "ICO";
}

}  // namespace

ImageCodec IcoCodec() { return ImageCodec{"ICO", {".ico", ".cur"}, SniffIco, ReadIco, nullptr}; }

}  // namespace mondoray
