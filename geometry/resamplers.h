#pragma once
// The resamplers behind the resampling core. Each takes a source and a target already allocated
// at its size in the format the resampler works on, and fills the target completely.

#include "engine/bitmap.h"
#include "engine/global_settings.h"
#include "geometry/resample.h"

namespace mondoray {

// Separable kernel resampler with integer weights: ie24RGB (horizontal pass on `workers`
// threads, progress reported), ie8g and ie16g (calling thread, no progress). filter must have a
// kernel (KernelFor).
void KernelResample(const TIEBitmap& source, TIEBitmap& target, TResampleFilter filter,
                    const ResampleProgress& progress, int workers);

// Fixed-point linear interpolation when enlarging, box mean when reducing: ie24RGB, ie8g, ie16g.
void FastResample(const TIEBitmap& source, TIEBitmap& target, const ResampleProgress& progress);

// Area-weighted mean with linear (rfBilinear) or cubic (rfBicubic) sampling: ie24RGB (with the
// alpha rule when sourceAlpha is given), ie8g, ie16g, ie48RGB.
void AreaResample(const TIEBitmap& source, TIEBitmap& target, TResampleFilter filter, const TIEBitmap* sourceAlpha,
                  const ResampleProgress& progress);

// Whole source pixels by truncated coordinates, for every pixel format; copies the palette.
void NearestCopy(const TIEBitmap& source, TIEBitmap& target, const ResampleProgress& progress);

}  // namespace mondoray
