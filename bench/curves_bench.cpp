// Tone curves: building the four lookup tables (a live preview does it on every mouse move)
// and applying a curve to a 24 MP photo.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench_images.h"
#include "curves/apply_curves.h"
#include "curves/tone_curves.h"

namespace {

using mondoray::CurvePoint;

// An S-curve on the master and gentle bends on the channels: more points than the dialog
// usually sees, so the segment search and the blend are not flattered.
void ShapeCurves(mondoray::ToneCurves& curves) {
  curves.AllPoints().Define(
      std::vector<CurvePoint>{{0, 0}, {40, 25}, {96, 80}, {160, 180}, {215, 235}, {255, 255}}, false);
  curves.RedPoints().Define(std::vector<CurvePoint>{{0, 0}, {128, 140}, {255, 255}}, false);
  curves.GreenPoints().Define(std::vector<CurvePoint>{{0, 0}, {100, 96}, {255, 250}}, false);
  curves.BluePoints().Define(std::vector<CurvePoint>{{0, 10}, {128, 120}, {255, 255}}, false);
}

void BM_BuildLUTs(benchmark::State& state) {
  mondoray::ToneCurves curves;
  ShapeCurves(curves);
  mondoray::CurveLut master, red, green, blue;
  for (auto _ : state) {
    curves.BuildLUTs(master, red, green, blue);
    benchmark::DoNotOptimize(master.data());
    benchmark::DoNotOptimize(blue.data());
  }
}
BENCHMARK(BM_BuildLUTs)->Unit(benchmark::kMicrosecond);

void BM_ApplyCurves24MP(benchmark::State& state) {
  mondoray::Bitmap image;
  mondoray::bench::MakePhotoLike(image, 6000, 4000);
  mondoray::ToneCurves curves;
  ShapeCurves(curves);
  curves.SetRGBSpace(static_cast<mondoray::CurveSpace>(state.range(0)));
  for (auto _ : state) mondoray::ApplyCurvestoIEBitmap(curves, image);
  state.counters["MP/s"] = benchmark::Counter(24.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApplyCurves24MP)
    ->Arg(static_cast<int64_t>(mondoray::CurveSpace::Rgb))
    ->Arg(static_cast<int64_t>(mondoray::CurveSpace::Mixed))
    ->ArgName("space")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
