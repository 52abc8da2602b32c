// The five tonal operations of the conversion on open, each on a fresh copy of a 24 MP
// photo-like image (the copy is not timed).

#include <benchmark/benchmark.h>

#include <functional>

#include "bench_images.h"
#include "engine/processor.h"
#include "tonal/tonal.h"

namespace {

using mondoray::Processor;

const mondoray::Bitmap& Photo24MP() {
  static const mondoray::Bitmap photo = [] {
    mondoray::Bitmap b;
    mondoray::bench::MakePhotoLike(b, 6000, 4000);
    return b;
  }();
  return photo;
}

void Run(benchmark::State& state, const std::function<void(Processor&)>& operation) {
  mondoray::Bitmap image;
  for (auto _ : state) {
    state.PauseTiming();
    image.Assign(Photo24MP());
    Processor proc(image);
    state.ResumeTiming();
    operation(proc);
  }
  state.counters["MP/s"] = benchmark::Counter(24.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_GainOffsetStretch(benchmark::State& s) { Run(s, [](Processor& p) { mondoray::GainOffsetStretch(p); }); }
void BM_GreyWorldBalance(benchmark::State& s) { Run(s, [](Processor& p) { mondoray::GreyWorldBalance(p); }); }
void BM_GreyByLuminance(benchmark::State& s) { Run(s, [](Processor& p) { mondoray::GreyByLuminance(p); }); }
void BM_ContrastEqualize(benchmark::State& s) { Run(s, [](Processor& p) { mondoray::ContrastEqualize(p, 0.37); }); }
void BM_DepthCorrection(benchmark::State& s) { Run(s, [](Processor& p) { mondoray::DepthCorrection(p, 0.35, 85); }); }

BENCHMARK(BM_GainOffsetStretch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GreyWorldBalance)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GreyByLuminance)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ContrastEqualize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DepthCorrection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
