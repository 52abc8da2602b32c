#include "imagefiles/exif_thumbnail.h"

#include "geometry/resample.h"

namespace mondoray {

void UpdateEXIFThumbnail(TIOParamsVals& params, const TIEBitmap& image, int width, int height,
                         TResampleFilter filter) {
  // Built aside so that a failure leaves the old thumbnail whole.
  TIEBitmap thumbnail;
  if (ResampleImageTo(image, thumbnail, width, height, filter, true)) params.EXIF_Bitmap = std::move(thumbnail);
}

}  // namespace mondoray
