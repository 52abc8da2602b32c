#include "imagefiles/exif_thumbnail.h"

#include "geometry/resample.h"

namespace mondoray {

void UpdateEXIFThumbnail(FileInfo& params, const Bitmap& image, int width, int height,
                         ResampleFilter filter) {
  // Built aside so that a failure leaves the old thumbnail whole.
  Bitmap thumbnail;
  if (ResampleImageTo(image, thumbnail, width, height, filter, true)) params.exifThumbnail = std::move(thumbnail);
}

}  // namespace mondoray
