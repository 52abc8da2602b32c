/*
 * Reads and rebuilds EXIF blocks through Exiv2. ReadExifBlock pulls out the orientation and any
 * JPEG thumbnail. BuildExifBlock decodes a source block (or starts an empty one), sets orientation
 * 1, rewrites dimension and colour-space tags only where they already exist, replaces the
 * thumbnail and encodes in the source's byte order. TiffWithExif passes a block through
 * BuildExifBlock and merges its tags into a whole TIFF. Each entry point first mutes Exiv2's
 * logging, and Exiv2 exceptions become nullopt, an empty vector or CodecError.
 */
#include "imagefiles/exif_block.h"

#include <exiv2/basicio.hpp>
#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>
#include <exiv2/image.hpp>

#include <cstring>
#include <string>

#include "imagefiles/codec.h"

namespace mondoray {

namespace {

// Exiv2 reports damaged blocks on stderr by default; we report through our own errors.
void SilenceExiv2() {
  // A function-local static is initialised once, so the log level is set only on the first call of
  // any entry point.
  static const bool silenced = [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    return true;
  }();
  (void)silenced;
}

// Throws Exiv2's exceptions; the callers turn them into our outcome.
Exiv2::ByteOrder Decode(Exiv2::ExifData& data, std::span<const uint8_t> tiff) {
  return Exiv2::ExifParser::decode(data, tiff.data(), static_cast<uint32_t>(tiff.size()));
}

}  // namespace

std::optional<ExifContents> ReadExifBlock(std::span<const uint8_t> tiff) {
  SilenceExiv2();
  // An empty span returns before Exiv2 is called.
  if (tiff.empty()) return std::nullopt;
  try {
    Exiv2::ExifData data;
    Decode(data, tiff);
    // A block that parses but yields no tags counts as no EXIF, just like a broken one.
    if (data.empty()) return std::nullopt;
    ExifContents contents;
    auto orientation = data.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    // The count check keeps toLong off an empty tag. Values outside 1..8 keep the default 1; for
    // example, 9 leaves orientation at 1.
    if (orientation != data.end() && orientation->count() > 0) {
      const long value = orientation->toLong();
      if (value >= 1 && value <= 8) contents.orientation = static_cast<int>(value);
    }
    Exiv2::ExifThumbC thumb(data);
    // Only JPEG thumbnails are copied; a thumbnail of any other MIME type is ignored.
    if (std::strcmp(thumb.mimeType(), "image/jpeg") == 0) {
      const Exiv2::DataBuf buffer = thumb.copy();
      if (buffer.pData_ && buffer.size_ > 0) contents.thumbnail.assign(buffer.pData_, buffer.pData_ + buffer.size_);
    }
    return contents;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<uint8_t> BuildExifBlock(std::span<const uint8_t> source, std::span<const uint8_t> thumbnailJpeg,
                                    int width, int height, bool madeSrgb) {
  SilenceExiv2();
  try {
    Exiv2::ExifData data;
    // Little-endian is used only for a fresh block; a source that decodes supplies its own order.
    Exiv2::ByteOrder order = Exiv2::littleEndian;
    if (!source.empty()) {
      // A broken source is cleared rather than fatal, so the save goes on with a fresh block in
      // little-endian order.
      try {
        order = Decode(data, source);
      } catch (const std::exception&) {
        data.clear();
      }
    }
    // The pixels were turned upright on load.
    data["Exif.Image.Orientation"] = static_cast<uint16_t>(1);
    for (const auto& [key, value] : {std::pair{"Exif.Photo.PixelXDimension", width},
                                     std::pair{"Exif.Photo.PixelYDimension", height}}) {
      // Only tags the source already had are updated; a block without PixelXDimension does not
      // gain one.
      if (data.findKey(Exiv2::ExifKey(key)) != data.end()) data[key] = static_cast<uint32_t>(value);
    }
    if (madeSrgb) {
      if (data.findKey(Exiv2::ExifKey("Exif.Photo.ColorSpace")) != data.end())
        data["Exif.Photo.ColorSpace"] = static_cast<uint16_t>(1);
      if (data.findKey(Exiv2::ExifKey("Exif.Iop.InteroperabilityIndex")) != data.end())
        data["Exif.Iop.InteroperabilityIndex"] = std::string("R98");
    }
    Exiv2::ExifThumb thumb(data);
    // Erasing first means an old thumbnail never survives, and an empty thumbnailJpeg leaves the
    // block with none.
    thumb.erase();
    if (!thumbnailJpeg.empty())
      thumb.setJpegThumbnail(thumbnailJpeg.data(), static_cast<long>(thumbnailJpeg.size()));
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, data);
    return std::vector<uint8_t>(blob.begin(), blob.end());
  } catch (const std::exception& e) {
    throw CodecError(std::string("cannot write the EXIF data (") + e.what() + ")");
  }
}

std::vector<uint8_t> TiffWithExif(std::span<const uint8_t> tiff, std::span<const uint8_t> block, int width, int height,
                                  bool madeSrgb) {
  SilenceExiv2();
  try {
    // The block as a save writes it, without a thumbnail: a TIFF keeps no second picture.
    const std::vector<uint8_t> saved = BuildExifBlock(block, {}, width, height, madeSrgb);
    Exiv2::ExifData exif;
    // Decoding the rebuilt block turns it back into tags that can be merged one by one.
    Decode(exif, saved);
    auto image = Exiv2::ImageFactory::open(tiff.data(), static_cast<long>(tiff.size()));
    // If Exiv2 cannot open the bytes, an empty result tells the caller to keep tiff unchanged.
    if (!image.get()) return {};
    image->readMetadata();
    // The file's own tags (its structure and resolution) win over the camera's.
    Exiv2::ExifData merged = image->exifData();
    for (const Exiv2::Exifdatum& datum : exif)
      if (merged.findKey(Exiv2::ExifKey(datum.key())) == merged.end()) merged.add(datum);
    image->setExifData(merged);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    // After writeMetadata the rewritten file is in the image's I/O; it is rewound so the whole of
    // it is read.
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf bytes = io.read(static_cast<long>(io.size()));
    if (!bytes.pData_ || bytes.size_ <= 0) return {};
    return std::vector<uint8_t>(bytes.pData_, bytes.pData_ + bytes.size_);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace mondoray
