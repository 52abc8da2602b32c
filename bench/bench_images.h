#pragma once
// Synthetic photo-like images for the benchmarks: smooth gradients with texture, so that
// data-dependent operations see realistic value spreads.

#include "engine/bitmap.h"

namespace mondoray::bench {

void MakePhotoLike(TIEBitmap& bitmap, int width, int height, TIEPixelFormat format = ie24RGB);

}  // namespace mondoray::bench
