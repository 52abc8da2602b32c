#pragma once
// The loader's correction of pictures whose horizontal and vertical densities differ (fax-style
// 204 x 98 dpi scans): the axis of lower density is resampled up so that pixels become square.

#include "engine/bitmap.h"
#include "imagefiles/file_info.h"

namespace mondoray {

// With dpiX and dpiY both set and different, resamples bitmap with the global default filter to
// Round(width * D / dpiX) x Round(height * D / dpiY), D the larger density, and sets both
// densities to D. Anything else leaves bitmap and params alone.
void FilteredAdjustDPI(Bitmap& bitmap, FileInfo& params);

}  // namespace mondoray
