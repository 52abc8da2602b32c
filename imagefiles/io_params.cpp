/*
 * Swaps or resets only the file-derived fields of TIOParamsVals (EXIF, ICC, XMP, IPTC, type,
 * resolution, load warning), leaving its other members as they are.
 */
#include "imagefiles/io_params.h"

#include <utility>

namespace mondoray {

void TIOParamsVals::SwapFileInfo(TIOParamsVals& other) noexcept {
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

void TIOParamsVals::ResetFileInfo() noexcept {
  // Resetting swaps with a default instance, so the old values are destroyed along with fresh.
  TIOParamsVals fresh;
  SwapFileInfo(fresh);
}

}  // namespace mondoray
