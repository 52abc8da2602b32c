#pragma once
// Synthetic photo-like images for the benchmarks: smooth gradients with texture, so that
// data-dependent operations see realistic value spreads; and the loop that times an operation on
// fresh copies of one.

#include <benchmark/benchmark.h>

#include <functional>

#include "engine/bitmap.h"
#include "engine/processor.h"

namespace mondoray::bench {

void MakePhotoLike(Bitmap& bitmap, int width, int height, PixelFormat format = PixelFormat::Rgb24);

// A 6000 x 4000 photo-like image, made once.
const Bitmap& PhotoLike24MP();

// operation on a fresh copy of PhotoLike24MP() in each iteration; the copying is not timed.
void RunOn24MP(benchmark::State& state, const std::function<void(Processor&)>& operation);

}  // namespace mondoray::bench
