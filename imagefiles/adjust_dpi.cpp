/*
 * Evens out unequal horizontal and vertical densities by resampling both sides to the larger
 * density into a fresh bitmap. The bitmap and params change only after ResampleImageTo returns.
 */
#include "imagefiles/adjust_dpi.h"

#include <algorithm>
#include <climits>

#include "engine/errors.h"
#include "engine/global_settings.h"
#include "engine/numeric.h"
#include "geometry/resample.h"

namespace mondoray {

void FilteredAdjustDPI(Bitmap& bitmap, FileInfo& params) {
  if (params.dpiX <= 0 || params.dpiY <= 0 || params.dpiX == params.dpiY || bitmap.IsEmpty()) return;
  const int density = std::max(params.dpiX, params.dpiY);
  auto stretched = [density](int size, int dpi) {
    // Computed in long double so size * density cannot overflow. A 1728 x 1100 scan at 204 x 98
    // dpi keeps width 1728, and its height becomes 1100 * 204 / 98 = 2289.8, rounded to 2290.
    const int64_t v = Round(static_cast<long double>(size) * density / dpi);
    if (v > INT_MAX) throw Error("the picture is too large to even out its densities");
    return static_cast<int>(v);
  };
  const int width = stretched(bitmap.Width(), params.dpiX);
  const int height = stretched(bitmap.Height(), params.dpiY);
  Bitmap adjusted;
  ResampleImageTo(bitmap, adjusted, width, height, Settings().defaultResampleFilter, false);
  bitmap = std::move(adjusted);
  // Set only after the swap, so a throw leaves the old densities.
  params.dpiX = params.dpiY = density;
}

}  // namespace mondoray
