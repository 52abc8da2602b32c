// Tone curves: building the four lookup tables (a live preview does it on every mouse move)
// and applying a curve to a 24 MP photo.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench_images.h"
#include "curves/apply_curves.h"
#include "curves/rgb_curves.h"

namespace {

using mondoray::TRGBCurves_doublePoint;

// An S-curve on the master and gentle bends on the channels: more points than the dialog
// usually sees, so the segment search and the blend are not flattered.
void ShapeCurves(mondoray::TRGBCurves& curves) {
  curves.AllPoints().Define(
      std::vector<TRGBCurves_doublePoint>{{0, 0}, {40, 25}, {96, 80}, {160, 180}, {215, 235}, {255, 255}}, false);
  curves.RedPoints().Define(std::vector<TRGBCurves_doublePoint>{{0, 0}, {128, 140}, {255, 255}}, false);
  curves.GreenPoints().Define(std::vector<TRGBCurves_doublePoint>{{0, 0}, {100, 96}, {255, 250}}, false);
  curves.BluePoints().Define(std::vector<TRGBCurves_doublePoint>{{0, 10}, {128, 120}, {255, 255}}, false);
}

void BM_BuildLUTs(benchmark::State& state) {
  mondoray::TRGBCurves curves;
  ShapeCurves(curves);
  mondoray::TRGBCurves_LUT master, red, green, blue;
  for (auto _ : state) {
    curves.BuildLUTs(master, red, green, blue);
    benchmark::DoNotOptimize(master.data());
    benchmark::DoNotOptimize(blue.data());
  }
}
BENCHMARK(BM_BuildLUTs)->Unit(benchmark::kMicrosecond);

void BM_ApplyCurves24MP(benchmark::State& state) {
  mondoray::TIEBitmap image;
  mondoray::bench::MakePhotoLike(image, 6000, 4000);
  mondoray::TRGBCurves curves;
  ShapeCurves(curves);
  curves.SetRGBSpace(static_cast<mondoray::TRGBCurves_RGBSpace>(state.range(0)));
  for (auto _ : state) mondoray::ApplyCurvestoIEBitmap(curves, image);
  state.counters["MP/s"] = benchmark::Counter(24.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApplyCurves24MP)
    ->Arg(mondoray::csRGB)
    ->Arg(mondoray::csMixed)
    ->ArgName("space")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
