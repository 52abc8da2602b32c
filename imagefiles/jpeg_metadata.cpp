#include "imagefiles/jpeg_metadata.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include "imagefiles/codec.h"
#include "imagefiles/exif_block.h"
#include "imagefiles/jpeg_codec.h"
#include "imagefiles/xmp_packet.h"

namespace mondoray::jpeg {

namespace {

// The signatures of the other segments kept: each ends with its NUL.
constexpr uint8_t kIccHeader[] = "ICC_PROFILE";
constexpr uint8_t kXmpHeader[] = "http://ns.adobe.com/xap/1.0/";
constexpr uint8_t kExtendedXmpHeader[] = "http://ns.adobe.com/xmp/extension/";
constexpr uint8_t kPhotoshopHeader[] = "Photoshop 3.0";
// A JPEG marker segment holds at most 65533 bytes after its length field.
constexpr size_t kMaxExifTiff = 65533 - sizeof kExifHeader;
constexpr int kThumbnailQuality = 90;

bool HasSignature(std::span<const uint8_t> data, std::span<const uint8_t> signature) {
  return data.size() >= signature.size() && std::memcmp(data.data(), signature.data(), signature.size()) == 0;
}

// The Photoshop resource holding IPTC-NAA records (0x0404) of the APP13 segments, joined.
std::vector<uint8_t> IptcRecords(const JpegMetadata& metadata) {
  std::vector<uint8_t> resources;
  for (const auto& s : metadata.segments)
    if (s.marker == JPEG_APP0 + 13 && HasSignature(s.data, kPhotoshopHeader))
      resources.insert(resources.end(), s.data.begin() + sizeof kPhotoshopHeader, s.data.end());
  std::vector<uint8_t> iptc;
  size_t at = 0;
  auto bigEndian = [&](size_t offset, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | resources[offset + i];
    return value;
  };
  // Each resource: "8BIM", a 16-bit id, a Pascal name padded to even length, a 32-bit size and
  // the data padded to even length.
  while (at + 7 <= resources.size() && std::memcmp(resources.data() + at, "8BIM", 4) == 0) {
    const uint32_t id = bigEndian(at + 4, 2);
    const size_t nameLength = resources[at + 6];
    const size_t sizeAt = at + 6 + ((nameLength + 2) & ~size_t{1});
    if (sizeAt + 4 > resources.size()) break;
    const size_t size = bigEndian(sizeAt, 4);
    const size_t dataAt = sizeAt + 4;
    if (size > resources.size() - dataAt) break;
    if (id == 0x0404) iptc.insert(iptc.end(), resources.begin() + dataAt, resources.begin() + dataAt + size);
    at = dataAt + ((size + 1) & ~size_t{1});
  }
  return iptc;
}

// The APP1 contents a file of image gets from params: the source's EXIF block with the
// thumbnail exifThumbnail (where it fits), or nothing without hasExif.
std::vector<uint8_t> FileExifSegment(const Bitmap& image, const FileInfo& params) {
  if (!params.hasExif) return {};
  std::vector<uint8_t> thumbnail;
  if (!params.exifThumbnail.IsEmpty()) thumbnail = EncodeJpeg(params.exifThumbnail, kThumbnailQuality);
  // A preview is no reason to fail a save: one too large for the segment is left out.
  if (thumbnail.size() > kMaxExifTiff) thumbnail.clear();
  return ExifSegment(
      BuildExifBlock(params.exifData, thumbnail, image.Width(), image.Height(), params.iccConverted));
}

// One marker segment, framed, appended to out; contents too long for a segment are left out.
void AppendSegment(std::vector<uint8_t>& out, int marker, std::initializer_list<std::span<const uint8_t>> parts) {
  size_t length = 2;  // counts itself
  for (const auto& part : parts) length += part.size();
  if (length > 0xFFFF) return;
  out.insert(out.end(), {0xFF, static_cast<uint8_t>(marker), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
}

}  // namespace

std::vector<uint8_t> JoinIccChunks(const JpegMetadata& metadata, std::string& warning) {
  std::vector<const JpegMetadata::Segment*> chunks;
  for (const auto& s : metadata.segments)
    if (s.marker == JPEG_APP0 + 2 && HasSignature(s.data, kIccHeader) && s.data.size() >= sizeof kIccHeader + 2)
      chunks.push_back(&s);
  if (chunks.empty()) return {};
  const size_t count = chunks.front()->data[sizeof kIccHeader + 1];
  std::vector<const JpegMetadata::Segment*> ordered(count, nullptr);
  bool sound = count == chunks.size();
  for (const auto* chunk : chunks) {
    const size_t number = chunk->data[sizeof kIccHeader];
    if (!sound || chunk->data[sizeof kIccHeader + 1] != count || number < 1 || number > count || ordered[number - 1]) {
      sound = false;
      break;
    }
    ordered[number - 1] = chunk;
  }
  if (!sound) {
    warning = "the embedded colour profile is not used: its parts are incomplete; the picture is read as sRGB";
    return {};
  }
  std::vector<uint8_t> profile;
  for (const auto* chunk : ordered) profile.insert(profile.end(), chunk->data.begin() + sizeof kIccHeader + 2, chunk->data.end());
  return profile;
}

void TakeMetadata(const JpegMetadata& metadata, FileInfo& params) {
  for (const auto& s : metadata.segments) {
    if (s.marker != JPEG_APP0 + 1) continue;
    if (HasSignature(s.data, kXmpHeader) && params.xmpData.empty())
      params.xmpData.assign(s.data.begin() + sizeof kXmpHeader, s.data.end());
    else if (HasSignature(s.data, kExtendedXmpHeader))
      params.xmpExtended.emplace_back(s.data.begin() + sizeof kExtendedXmpHeader, s.data.end());
  }
  params.iptcData = IptcRecords(metadata);
  if (metadata.cmyk) return;
  std::string warning;
  params.iccProfile = JoinIccChunks(metadata, warning);
  params.iccConverted = metadata.converted;
  if (!warning.empty()) params.loadWarning = params.loadWarning.empty() ? warning : params.loadWarning + "; " + warning;
}

std::vector<uint8_t> ExifSegment(std::span<const uint8_t> exifTiff) {
  if (exifTiff.empty()) return {};
  if (exifTiff.size() > kMaxExifTiff)
    throw CodecError("the EXIF data (" + std::to_string(exifTiff.size()) + " bytes) does not fit into a JPEG file");
  std::vector<uint8_t> app1(std::begin(kExifHeader), std::end(kExifHeader));
  app1.insert(app1.end(), exifTiff.begin(), exifTiff.end());
  return app1;
}

std::vector<uint8_t> FileSegments(const Bitmap& image, const FileInfo& params) {
  std::vector<uint8_t> out;
  const std::vector<uint8_t> exif = FileExifSegment(image, params);
  if (!exif.empty()) AppendSegment(out, JPEG_APP0 + 1, {exif});
  if (!params.xmpData.empty()) {
    const std::string packet = SavedXmpPacket(params.xmpData, image.Width(), image.Height(), params.iccConverted);
    AppendSegment(out, JPEG_APP0 + 1,
                  {kXmpHeader, std::span(reinterpret_cast<const uint8_t*>(packet.data()), packet.size())});
    for (const auto& part : params.xmpExtended) AppendSegment(out, JPEG_APP0 + 1, {kExtendedXmpHeader, part});
  }
  if (!params.iptcData.empty()) {
    const size_t size = params.iptcData.size();
    const uint8_t resource[12] = {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, static_cast<uint8_t>(size >> 24),
                                  static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 8),
                                  static_cast<uint8_t>(size)};
    const uint8_t pad[1] = {0};
    AppendSegment(out, JPEG_APP0 + 13,
                  {kPhotoshopHeader, resource, params.iptcData, std::span(pad, size % 2)});
  }
  return out;
}

}  // namespace mondoray::jpeg
