#pragma once
// Refreshing the EXIF thumbnail from the current image before a save, so that the preview stored
// with the file shows what was saved rather than the photo as it was loaded.

#include "engine/bitmap.h"
#include "engine/global_settings.h"
#include "imagefiles/file_info.h"

namespace mondoray {

// The box a saved thumbnail fits in: 160 wide as cameras make them, and no taller than 640, so
// that a tall, thin picture gets a small thumbnail rather than one of millions of pixels.
constexpr int kExifThumbnailWidth = 160, kExifThumbnailMaxHeight = 640;

// params.exifThumbnail becomes image resampled to the largest size of its proportions inside
// width x height, at least 1 pixel a side (-1 for a side: it follows the other), in the image's
// pixel format. An empty image leaves the thumbnail as it was. The save flow calls it with
// kExifThumbnailWidth, kExifThumbnailMaxHeight, ResampleFilter::Triangle.
void UpdateEXIFThumbnail(FileInfo& params, const Bitmap& image, int width, int height,
                         ResampleFilter filter);

}  // namespace mondoray
