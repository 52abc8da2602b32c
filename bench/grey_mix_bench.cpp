// The grey step of the conversion on a 24 MP photo-like image, on one thread and on two: the grey by luminance against the
// black-and-white mix (weights and filter only, and with colour sliders), and the mix preview's
// render of the whole picture, which a slider move in the window costs.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "bench_images.h"
#include "engine/parallel_rows.h"
#include "engine/processor.h"
#include "shell/mix_preview.h"
#include "tonal/grey_mix.h"
#include "tonal/tonal.h"

namespace {

using mondoray::GreyMixSettings;
using mondoray::Processor;

GreyMixSettings FilmAndFilter() {
  GreyMixSettings mix;
  mix.base = "tri-x-400";
  mix.filter = "red";
  return mix;
}

GreyMixSettings WithSliders() {
  GreyMixSettings mix = FilmAndFilter();
  mix.colours = {0, 30, 0, 0, -20, -40, 0, 0};
  return mix;
}

// On state.range(0) threads.
void Run(benchmark::State& state, const std::function<void(Processor&)>& operation) {
  mondoray::ScopedWorkerThreads threads(static_cast<int>(state.range(0)));
  mondoray::bench::RunOn24MP(state, operation);
}

void BM_GreyByLuminance(benchmark::State& s) { Run(s, [](Processor& p) { mondoray::GreyByLuminance(p); }); }
void BM_GreyMixFilmFilter(benchmark::State& s) { Run(s, [](Processor& p) { mondoray::GreyMix(p, FilmAndFilter()); }); }
void BM_GreyMixSliders(benchmark::State& s) { Run(s, [](Processor& p) { mondoray::GreyMix(p, WithSliders()); }); }

// The conversion's last two steps: grey by luminance and contrast, against the mix and contrast.
void BM_FinishByLuminance(benchmark::State& s) {
  Run(s, [](Processor& p) {
    mondoray::GreyByLuminance(p);
    mondoray::ContrastEqualize(p, 0.37);
  });
}
void BM_FinishByMix(benchmark::State& s) { Run(s, [](Processor& p) { mondoray::GreyMixEqualized(p, WithSliders(), 0.37); }); }

void BM_MixHues(benchmark::State& state) {
  mondoray::ScopedWorkerThreads threads(static_cast<int>(state.range(0)));
  const mondoray::Bitmap& photo = mondoray::bench::PhotoLike24MP();
  for (auto _ : state) benchmark::DoNotOptimize(mondoray::MixHuePlane(photo, 0, 0, photo.Width(), photo.Height()));
}

// The mix of every row alone, from kept hues into a grey plane: the cost of a pixel.
void BM_MixRows(benchmark::State& state) {
  const mondoray::Bitmap& photo = mondoray::bench::PhotoLike24MP();
  const size_t width = static_cast<size_t>(photo.Width());
  const mondoray::MixHuePlane hues(photo, 0, 0, photo.Width(), photo.Height());
  std::vector<uint8_t> grey(width * static_cast<size_t>(photo.Height()));
  const mondoray::GreyMixer mixer(state.range(0) ? WithSliders() : FilmAndFilter());
  for (auto _ : state)
    for (int y = 0; y < photo.Height(); ++y)
      mixer.MixRow(photo.RGBRow(y), hues, y, photo.Width(), grey.data() + static_cast<size_t>(y) * width);
}

void BM_MixPreviewRender(benchmark::State& state) {
  mondoray::ScopedWorkerThreads threads(static_cast<int>(state.range(0)));
  mondoray::Bitmap colour;
  colour.Assign(mondoray::bench::PhotoLike24MP());
  const mondoray::MixPreview preview(std::move(colour));
  std::vector<uint8_t> rows(static_cast<size_t>(preview.Width()) * static_cast<size_t>(preview.Height()));
  GreyMixSettings mix = WithSliders();
  int step = 0;
  for (auto _ : state) {
    mix.colours[5] = -40 + (step++ % 20);  // a slider on the move
    preview.Render(mix, rows.data(), static_cast<size_t>(preview.Width()));
  }
}

BENCHMARK(BM_GreyByLuminance)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GreyMixFilmFilter)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GreyMixSliders)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FinishByLuminance)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FinishByMix)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MixHues)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MixRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MixPreviewRender)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
