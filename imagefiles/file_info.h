#pragma once
// What a file says about itself beside its pixels (FileInfo), apart from how a reader decodes
// (ReadOptions) and how a writer encodes (WriteOptions): a signature says which it takes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/bitmap.h"

namespace mondoray {

// The source's facts, as its reader found them; a save carries on those still true of the picture.
struct FileInfo {
  // The source's EXIF block (the TIFF structure that follows "Exif\0\0" in APP1) and its thumbnail.
  bool hasExif = false;
  std::vector<uint8_t> exifData;
  Bitmap exifThumbnail;

  // What else the file says about itself. iccProfile: the embedded colour profile (empty when
  // the file has none; the load converts the pixels to sRGB, see colour_profile.h).
  // iccConverted: a reader converted its pixels to sRGB itself, before reducing them to 8 bits.
  // xmpData: the XMP packet; xmpExtended: a JPEG's extended-XMP segments (each the contents
  // after the extension signature: GUID, full length, offset, part). iptcData: the IPTC-NAA
  // records (the Photoshop resource 0x0404 of an APP13 segment).
  std::vector<uint8_t> iccProfile;
  bool iccConverted = false;
  std::string xmpData;
  std::vector<std::vector<uint8_t>> xmpExtended;
  std::vector<uint8_t> iptcData;

  // Filled by the reader: the format it recognised ("PNG", "JPEG", ...) and the densities.
  std::string fileType;
  int dpiX = 0;
  int dpiY = 0;
  // Damaged data the reader could still read whole: the decoder's words about it, for the
  // programs to show beside the picture; empty for a sound file.
  std::string loadWarning;
};

// The camera-raw reader's choices; the other readers take none.
struct ReadOptions {
  bool rawAutoBrightness = false;
  bool rawCameraWhiteBalance = false;
};

// The colour channels a save writes.
enum class Channels {
  Own,   // as the picture's pixel format has them (apply: scripts choose with pixel-format)
  Auto,  // one for a picture whose pixels are all grey, where the format holds grey (JPEG, PNG,
         // TIFF, PDF); otherwise as Own
  Rgb,   // three, for printer drivers that want them: a grey picture is written as RGB too
};

struct WriteOptions {
  // The JPEG writer's quality (the open flow takes it from the source's tables).
  int jpegQuality = 80;
  Channels channels = Channels::Own;
};

}  // namespace mondoray
