// Lanczos3 resampling of photo-sized images; MP/s counts source megapixels. The workers argument
// is the thread count of the horizontal pass (0 = one per core). The width-only case is almost
// all horizontal pass, so its 1- and 2-worker times show that pass's speed-up.

#include <benchmark/benchmark.h>

#include "bench_images.h"
#include "geometry/resample.h"

namespace {

const mondoray::Bitmap& Source(int width, int height) {
  static mondoray::Bitmap large, small;
  mondoray::Bitmap& image = width == 6000 ? large : small;
  if (image.Width() != width) mondoray::bench::MakePhotoLike(image, width, height);
  return image;
}

// Arguments: source width, source height, target width, target height, workers.
void BM_Lanczos3(benchmark::State& state) {
  const mondoray::Bitmap& source = Source(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  mondoray::Bitmap target;
  for (auto _ : state) {
    target.FreeImage();
    target.Allocate(static_cast<int>(state.range(2)), static_cast<int>(state.range(3)), mondoray::PixelFormat::Rgb24);
    mondoray::ResampleBitmap(source, target, mondoray::ResampleFilter::Lanczos3, {}, static_cast<int>(state.range(4)));
    benchmark::DoNotOptimize(target.GetScanLine(0));
  }
  const double megapixels = static_cast<double>(source.Width()) * source.Height() / 1e6;
  state.counters["MP/s"] = benchmark::Counter(megapixels * static_cast<double>(state.iterations()),
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Lanczos3)
    ->ArgNames({"sw", "sh", "tw", "th", "workers"})
    ->Args({6000, 4000, 400, 267, 0})
    ->Args({6000, 4000, 3000, 2000, 0})
    ->Args({6000, 4000, 3000, 2000, 1})
    ->Args({6000, 4000, 3000, 2000, 2})
    ->Args({1000, 667, 3000, 2000, 1})
    ->Args({1000, 667, 3000, 2000, 2})
    ->Args({6000, 4000, 3000, 4000, 1})
    ->Args({6000, 4000, 3000, 4000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
