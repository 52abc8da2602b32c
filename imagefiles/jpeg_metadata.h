#pragma once
// The metadata segments of a JPEG file beside its pixels: the EXIF block (APP1 "Exif"), the XMP
// packet with its extension parts (APP1), the ICC profile in numbered chunks (APP2) and the IPTC
// records in a Photoshop resource (APP13). Taken into the parameters when a file is read, made
// from them when one is written.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "imagefiles/file_info.h"

namespace mondoray::jpeg {

inline constexpr uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

// The segments beside the pixels that the file information takes: EXIF is read on its own.
struct JpegMetadata {
  struct Segment {
    int marker;
    std::vector<uint8_t> data;
  };
  std::vector<Segment> segments;
  bool cmyk = false;
  bool converted = false;  // the pixels were made sRGB while they were decoded
};

// The ICC profile, cut into numbered APP2 chunks; empty with a warning when chunks are missing
// or numbered inconsistently.
std::vector<uint8_t> JoinIccChunks(const JpegMetadata& metadata, std::string& warning);

// The XMP packet and its extension parts, the IPTC records and, unless the picture is CMYK,
// the profile (a warning for an unusable one goes to loadWarning).
void TakeMetadata(const JpegMetadata& metadata, FileInfo& params);

// The APP1 contents for an EXIF block: "Exif\0\0" and the block; nothing for no block.
std::vector<uint8_t> ExifSegment(std::span<const uint8_t> exifTiff);

// The segments a file of image gets from params after the file header: EXIF, then the source's
// XMP (corrected, with its extension parts) and IPTC records. No colour profile: the picture is
// sRGB, which an untagged JPEG means.
std::vector<uint8_t> FileSegments(const Bitmap& image, const FileInfo& params);

}  // namespace mondoray::jpeg
