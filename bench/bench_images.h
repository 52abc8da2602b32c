#pragma once
// Synthetic photo-like images for the benchmarks: smooth gradients with texture, so that
// data-dependent operations see realistic value spreads.

#include "engine/bitmap.h"

namespace mondoray::bench {

void MakePhotoLike(Bitmap& bitmap, int width, int height, PixelFormat format = PixelFormat::Rgb24);

}  // namespace mondoray::bench
