/*
 * SwapFileInfo exchanges the listed fields between two objects without throwing. ResetFileInfo
 * swaps with a default-constructed FileInfo, so this object takes default values and the old
 * contents are freed with the temporary.
 */
#include "imagefiles/file_info.h"

#include <utility>

namespace mondoray {

void FileInfo::SwapFileInfo(FileInfo& other) noexcept {
  std::swap(EXIF_HasEXIFData, other.EXIF_HasEXIFData);
  std::swap(EXIF_Data, other.EXIF_Data);
  std::swap(EXIF_Bitmap, other.EXIF_Bitmap);
  std::swap(ICC_Profile, other.ICC_Profile);
  std::swap(ICC_Converted, other.ICC_Converted);
  std::swap(XMP_Data, other.XMP_Data);
  std::swap(XMP_Extended, other.XMP_Extended);
  std::swap(IPTC_Data, other.IPTC_Data);
  std::swap(FileType, other.FileType);
  std::swap(DpiX, other.DpiX);
  std::swap(DpiY, other.DpiY);
  std::swap(LoadWarning, other.LoadWarning);
}

void FileInfo::ResetFileInfo() noexcept {
  FileInfo fresh;
  SwapFileInfo(fresh);
}

}  // namespace mondoray
