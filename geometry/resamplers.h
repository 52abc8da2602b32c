#pragma once
// The resamplers behind the resampling core. Each takes a source and a target already allocated
// at its size in the format the resampler works on, and fills the target completely.

#include "engine/bitmap.h"
#include "engine/global_settings.h"
#include "geometry/resample.h"

namespace mondoray {

// Separable kernel resampler with integer weights: PixelFormat::Rgb24 (horizontal pass on `workers`
// threads, progress reported), PixelFormat::Grey8 and PixelFormat::Grey16 (calling thread, no progress). filter must have a
// kernel (KernelFor).
void KernelResample(const Bitmap& source, Bitmap& target, ResampleFilter filter,
                    const ResampleProgress& progress, int workers);

// Fixed-point linear interpolation when enlarging, box mean when reducing: PixelFormat::Rgb24, PixelFormat::Grey8, PixelFormat::Grey16.
void FastResample(const Bitmap& source, Bitmap& target, const ResampleProgress& progress);

// Area-weighted mean with linear (ResampleFilter::Bilinear) or cubic (ResampleFilter::Bicubic) sampling: PixelFormat::Rgb24 (with the
// alpha rule when sourceAlpha is given), PixelFormat::Grey8, PixelFormat::Grey16, PixelFormat::Rgb48.
void AreaResample(const Bitmap& source, Bitmap& target, ResampleFilter filter, const Bitmap* sourceAlpha,
                  const ResampleProgress& progress);

// Whole source pixels by truncated coordinates, for every pixel format; copies the palette.
void NearestCopy(const Bitmap& source, Bitmap& target, const ResampleProgress& progress);

}  // namespace mondoray
