/*
 * Produces a reduced preview and the full size of an image file. For a file recognised as JPEG it
 * first tries the EXIF thumbnail: the markers before the scan give the frame size and EXIF block,
 * and the thumbnail is decoded and turned upright. Without a usable thumbnail, wholeDecode is
 * called and then the whole file is decoded. Either way, Fit reduces the picture so that its
 * longer side is at most maxSide.
 */
#include "imagefiles/file_preview.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "engine/errors.h"
#include "geometry/resample.h"
#include "imagefiles/exif_block.h"
#include "imagefiles/exif_orientation.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/format_table.h"
#include "imagefiles/image_io.h"
#include "imagefiles/file_info.h"

namespace mondoray {

namespace {

// What the markers before a JPEG's scan say: the frame's size and the EXIF block.
struct JpegHead {
  int width = 0, height = 0;
  std::span<const uint8_t> exif;
};

std::optional<JpegHead> ReadJpegHead(std::span<const uint8_t> data) {
  // The file must start with the FF D8 start-of-image marker.
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
  JpegHead head;
  size_t at = 2;
  // Four bytes are needed for the marker pair and the two-byte length.
  while (at + 4 <= data.size()) {
    if (data[at] != 0xFF) return std::nullopt;
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // The big-endian length counts its own two bytes. For example, length 16 at at=2 gives a
    // 14-byte payload at 6..19, and the next marker at 20.
    const size_t length = (size_t{data[at + 2]} << 8) | data[at + 3];
    if (length < 2 || at + 2 + length > data.size()) return std::nullopt;
    const std::span<const uint8_t> segment = data.subspan(at + 4, length - 2);
    // The segment must be APP1 and start with "Exif\0\0"; a later matching segment replaces an
    // earlier one.
    if (marker == 0xE1 && segment.size() > 6 && std::equal(segment.begin(), segment.begin() + 6, "Exif\0\0"))
      head.exif = segment.subspan(6);
    // Start-of-frame markers run from C0 to CF, minus C4, C8 and CC, which are not frames.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && segment.size() >= 5) {
      // The frame payload starts with the precision byte, then height and width as big-endian
      // 16-bit values.
      head.height = (segment[1] << 8) | segment[2];
      head.width = (segment[3] << 8) | segment[4];
      return head;
    }
    if (marker == 0xDA) return std::nullopt;  // a scan before any frame
    at += 2 + length;
  }
  return std::nullopt;
}

// Reduced to fit maxSide; a picture already small enough stays as it is.
void Fit(Bitmap& picture, int maxSide) {
  const int longer = std::max(picture.Width(), picture.Height());
  // The zero check prevents division by zero for an empty picture.
  if (longer <= maxSide || longer == 0) return;
  // 64-bit products keep large sides from overflowing. For example, 4000x3000 with maxSide 200
  // gives 200x150.
  const int w = std::max(1, static_cast<int>(static_cast<int64_t>(picture.Width()) * maxSide / longer));
  const int h = std::max(1, static_cast<int>(static_cast<int64_t>(picture.Height()) * maxSide / longer));
  Bitmap reduced;
  // If resampling fails, the unreduced picture is kept.
  if (ResampleImageTo(picture, reduced, w, h, ResampleFilter::Triangle, false)) picture = std::move(reduced);
}

// The EXIF thumbnail of a JPEG and its size, upright; nothing without a usable one.
std::optional<FilePreview> JpegThumbnail(std::span<const uint8_t> data, const std::string& path) {
  const std::optional<JpegHead> head = ReadJpegHead(data);
  // A frame of zero size gives no usable size, so the photo is decoded instead.
  if (!head || head->exif.empty() || head->width == 0 || head->height == 0) return std::nullopt;
  const std::optional<ExifContents> exif = ReadExifBlock(head->exif);
  if (!exif || exif->thumbnail.empty()) return std::nullopt;
  FilePreview preview;
  try {
    FileInfo params;
    LoadFromMemory(exif->thumbnail, path, preview.picture, params);
  } catch (const Error&) {
    return std::nullopt;  // a damaged thumbnail: the photo itself is decoded instead
  }
  ApplyExifOrientation(preview.picture, exif->orientation);
  preview.width = head->width;
  preview.height = head->height;
  // For orientations 5 to 8 the upright size is the frame size with its sides swapped.
  if (exif->orientation >= 5) std::swap(preview.width, preview.height);
  preview.format = "JPEG";
  return preview;
}

}  // namespace

FilePreview ReadFilePreview(const std::string& path, int maxSide, const std::function<void()>& wholeDecode) {
  const ByteBuffer data = ReadFileBytes(path);
  const ImageCodec* codec = CodecForFile(data.Bytes(), LowerExtension(path));
  // Only a file the codec table names JPEG tries the thumbnail path.
  if (codec && codec->name == "JPEG")
    if (std::optional<FilePreview> preview = JpegThumbnail(data.Bytes(), path)) {
      Fit(preview->picture, maxSide);
      return std::move(*preview);
    }
  // wholeDecode runs just before the slower full decode.
  if (wholeDecode) wholeDecode();
  FilePreview preview;
  FileInfo params;
  LoadFromMemory(data.Bytes(), path, preview.picture, params);
  preview.width = preview.picture.Width();
  preview.height = preview.picture.Height();
  // The format name is the one the reader reported in fileType.
  preview.format = params.fileType;
  Fit(preview.picture, maxSide);
  return preview;
}

}  // namespace mondoray
