#pragma once
// Refreshing the EXIF thumbnail from the current image before a save, so that the preview stored
// with the file shows what was saved rather than the photo as it was loaded.

#include "engine/bitmap.h"
#include "engine/global_settings.h"
#include "imagefiles/io_params.h"

namespace mondoray {

// params.EXIF_Bitmap becomes image resampled to width x height (size rule of ResampleTo: -1 keeps
// the proportions), in the image's pixel format. An empty image leaves the thumbnail as it was.
// The save flow calls it with 160, -1, rfTriangle.
void UpdateEXIFThumbnail(TIOParamsVals& params, const TIEBitmap& image, int width, int height,
                         TResampleFilter filter);

}  // namespace mondoray
