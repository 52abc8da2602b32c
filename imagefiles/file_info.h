#pragma once
// FileInfo: what the file input/output reads from a file beside the pixels, and the
// options its writers and readers take.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/bitmap.h"

namespace mondoray {

struct FileInfo {
  // Quality the JPEG writer uses; the open flow sets it from the source's tables.
  int JPEG_Quality = 80;

  // The source's EXIF block (the TIFF structure that follows "Exif\0\0" in APP1) and its thumbnail.
  bool EXIF_HasEXIFData = false;
  std::vector<uint8_t> EXIF_Data;
  Bitmap EXIF_Bitmap;

  // What else the file says about itself. ICC_Profile: the embedded colour profile (empty when
  // the file has none; the load converts the pixels to sRGB, see colour_profile.h).
  // ICC_Converted: a reader converted its pixels to sRGB itself, before reducing them to 8 bits.
  // XMP_Data: the XMP packet; XMP_Extended: a JPEG's extended-XMP segments (each the contents
  // after the extension signature: GUID, full length, offset, part). IPTC_Data: the IPTC-NAA
  // records (the Photoshop resource 0x0404 of an APP13 segment).
  std::vector<uint8_t> ICC_Profile;
  bool ICC_Converted = false;
  std::string XMP_Data;
  std::vector<std::vector<uint8_t>> XMP_Extended;
  std::vector<uint8_t> IPTC_Data;

  // Options of the camera-raw reader.
  bool RAW_AutoAdjustColors = false;
  bool RAW_UseCameraWB = false;

  // Filled by the reader: the format it recognised ("PNG", "JPEG", ...) and the densities.
  std::string FileType;
  int DpiX = 0;
  int DpiY = 0;
  // Damaged data the reader could still read whole: the decoder's words about it, for the
  // programs to show beside the picture; empty for a sound file.
  std::string LoadWarning;

  // Exchanges the fields a reader fills from a file (EXIF, FileType, densities, warning) with other's;
  // the options of both stay. Every load starts from the reset state.
  void SwapFileInfo(FileInfo& other) noexcept;
  void ResetFileInfo() noexcept;
};

}  // namespace mondoray
