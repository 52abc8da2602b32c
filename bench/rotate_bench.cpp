// A quarter turn of a 24 MP 24-bit image against a plain copy of the same buffer. The first
// pair is the operations as the program runs them, each writing into a freshly allocated
// buffer; the second pair writes into a buffer kept from the previous round, which leaves out
// the cost of fresh pages and shows the transpose against a row copy.

#include <benchmark/benchmark.h>

#include "bench_images.h"
#include "geometry/quarter_turn.h"
#include "geometry/rotate.h"

namespace {

constexpr double kMegapixels = 24.0;
constexpr double kBytes = 6000.0 * 4000.0 * 3.0;

void SetCounters(benchmark::State& state) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["MP/s"] = benchmark::Counter(kMegapixels * n, benchmark::Counter::kIsRate);
  state.counters["bytes/s"] = benchmark::Counter(kBytes * n, benchmark::Counter::kIsRate, benchmark::Counter::kIs1024);
}

void BM_QuarterTurn24MP(benchmark::State& state) {
  mondoray::Bitmap image;
  mondoray::bench::MakePhotoLike(image, 6000, 4000);
  double angle = 90;
  for (auto _ : state) {
    mondoray::RotateBitmap(image, angle, mondoray::RotateAntialias::Fast, mondoray::kBlackColour);
    angle = -angle;
    benchmark::DoNotOptimize(image.GetScanLine(0));
  }
  SetCounters(state);
}
BENCHMARK(BM_QuarterTurn24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Assign24MP(benchmark::State& state) {
  mondoray::Bitmap image, copy;
  mondoray::bench::MakePhotoLike(image, 6000, 4000);
  for (auto _ : state) {
    copy.Assign(image);
    benchmark::DoNotOptimize(copy.GetScanLine(0));
  }
  SetCounters(state);
}
BENCHMARK(BM_Assign24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuarterTurnKeptBuffer24MP(benchmark::State& state) {
  mondoray::Bitmap image, turned;
  mondoray::bench::MakePhotoLike(image, 6000, 4000);
  mondoray::QuarterTurn(image, turned, mondoray::TurnDirection::CounterClockwise);  // pages touched once
  for (auto _ : state) {
    mondoray::QuarterTurn(image, turned, mondoray::TurnDirection::CounterClockwise);
    benchmark::DoNotOptimize(turned.GetScanLine(0));
  }
  SetCounters(state);
}
BENCHMARK(BM_QuarterTurnKeptBuffer24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyKeptBuffer24MP(benchmark::State& state) {
  mondoray::Bitmap image, copy;
  mondoray::bench::MakePhotoLike(image, 6000, 4000);
  copy.Allocate(6000, 4000, mondoray::PixelFormat::Rgb24);
  image.CopyRectTo(copy, 0, 0, 0, 0, 6000, 4000);  // pages touched once
  for (auto _ : state) {
    image.CopyRectTo(copy, 0, 0, 0, 0, 6000, 4000);
    benchmark::DoNotOptimize(copy.GetScanLine(0));
  }
  SetCounters(state);
}
BENCHMARK(BM_CopyKeptBuffer24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
