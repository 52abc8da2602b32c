// Opacity merge of a 24 MP image with its before-copy.

#include <benchmark/benchmark.h>

#include "bench_images.h"
#include "engine/processor.h"
#include "engine/merge.h"

namespace {

// Builds one 6000 x 4000 photo-like image and its before-copy once, outside the timed loop, so
// each round times only the merge at opacity 20.
void BM_Merge24MP(benchmark::State& state) {
  mondoray::Bitmap image, before;
  mondoray::bench::MakePhotoLike(image, 6000, 4000);
  before.Assign(image);
  mondoray::Processor proc(image);
  for (auto _ : state) mondoray::MergeWithOpacity(proc, before, 20);
  // 24.0 is the megapixels of the 6000 x 4000 image, and kIsRate divides the total by elapsed
  // time, so ten rounds in two seconds read 120 MP/s.
  state.counters["MP/s"] = benchmark::Counter(24.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Merge24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
