// The one-shot optimisations on a 24 MP image, and the optimise dialog's re-filter of a
// 400 x 267 preview, which must stay under 50 ms for every filter.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench_images.h"
#include "engine/processor.h"
#include "shell/filter_step.h"
#include "tonal/tonal.h"

namespace {

using mondoray::Bitmap;
using mondoray::Processor;

void BM_AutoEqualize24MP(benchmark::State& state) {
  mondoray::bench::RunOn24MP(state, [](Processor& p) { mondoray::AutoEqualize(p); });
}
void BM_AutoSharp24MP(benchmark::State& state) {
  mondoray::bench::RunOn24MP(state, [](Processor& p) { mondoray::EdgeSharpen(p, 68, 0.035); });
}
void BM_WallisFilter24MP(benchmark::State& state) {
  mondoray::bench::RunOn24MP(state, [](Processor& p) { mondoray::WallisFilter(p, 2, 2, 50, 50, 50, 10, 50, false); });
}
void BM_EdgeMap24MP(benchmark::State& state) {
  mondoray::bench::RunOn24MP(state, [](Processor& p) { mondoray::EdgeMap(p, 0.035, 0.9, 7, 0, true); });
}
BENCHMARK(BM_AutoEqualize24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_AutoSharp24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_WallisFilter24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_EdgeMap24MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// One track-bar move of the optimise dialog: back to the unfiltered preview, then the filter
// step at the current opacity (and contrast strength).
void BM_PreviewRefilter(benchmark::State& state) {
  const auto filter = static_cast<mondoray::FilterType>(state.range(0));
  Bitmap preview;
  mondoray::bench::MakePhotoLike(preview, 400, 267);
  Processor proc(preview);
  mondoray::UndoStore undo;
  undo.Save(preview);
  for (auto _ : state) {
    undo.Undo(preview);
    mondoray::FilterImage(proc, filter, 50, 5);
  }
  state.SetLabel(std::string(mondoray::FilterInfoOf(filter).name));
  state.counters["MP/s"] =
      benchmark::Counter(400.0 * 267 / 1e6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PreviewRefilter)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
