// The five tonal operations of the conversion on open, each on a fresh copy of a 24 MP
// photo-like image (the copy is not timed).

#include <benchmark/benchmark.h>

#include <functional>

#include "bench_images.h"
#include "engine/processor.h"
#include "tonal/tonal.h"

namespace {

using mondoray::Processor;

// Each benchmark hands one tonal operation to RunOn24MP, which supplies the processor; the numbers
// are fixed arguments, so every round times the same work.
void BM_GainOffsetStretch(benchmark::State& s) { mondoray::bench::RunOn24MP(s, [](Processor& p) { mondoray::GainOffsetStretch(p); }); }
void BM_GreyWorldBalance(benchmark::State& s) { mondoray::bench::RunOn24MP(s, [](Processor& p) { mondoray::GreyWorldBalance(p); }); }
void BM_GreyByLuminance(benchmark::State& s) { mondoray::bench::RunOn24MP(s, [](Processor& p) { mondoray::GreyByLuminance(p); }); }
void BM_ContrastEqualize(benchmark::State& s) { mondoray::bench::RunOn24MP(s, [](Processor& p) { mondoray::ContrastEqualize(p, 0.37); }); }
void BM_DepthCorrection(benchmark::State& s) { mondoray::bench::RunOn24MP(s, [](Processor& p) { mondoray::DepthCorrection(p, 0.35, 85); }); }

// Iterations fixes the round count, so the library does not keep repeating a full 24 MP operation
// until its own minimum time is reached; the depth correction gets three rounds, the others five.
BENCHMARK(BM_GainOffsetStretch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GreyWorldBalance)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GreyByLuminance)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ContrastEqualize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DepthCorrection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// BENCHMARK_MAIN supplies main, which reads the benchmark flags and runs every benchmark
// registered above.
BENCHMARK_MAIN();
