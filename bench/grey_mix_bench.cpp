// The grey step of the conversion on a 24 MP photo-like image: the grey by luminance against the
// black-and-white mix (weights and filter only, and with colour sliders), and the mix preview's
// render of the whole picture, which a slider move in the window costs.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "bench_images.h"
#include "engine/processor.h"
#include "shell/mix_preview.h"
#include "tonal/grey_mix.h"
#include "tonal/tonal.h"

namespace {

using mondoray::GreyMixSettings;
using mondoray::Processor;

const mondoray::Bitmap& Photo24MP() {
  static const mondoray::Bitmap photo = [] {
    mondoray::Bitmap b;
    mondoray::bench::MakePhotoLike(b, 6000, 4000);
    return b;
  }();
  return photo;
}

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

void BM_GreyByLuminance(benchmark::State& s) { Run(s, [](Processor& p) { mondoray::GreyByLuminance(p); }); }
void BM_GreyMixFilmFilter(benchmark::State& s) { Run(s, [](Processor& p) { mondoray::GreyMix(p, FilmAndFilter()); }); }
void BM_GreyMixSliders(benchmark::State& s) { Run(s, [](Processor& p) { mondoray::GreyMix(p, WithSliders()); }); }

void BM_MixHues(benchmark::State& state) {
  const mondoray::Bitmap& photo = Photo24MP();
  std::vector<uint16_t> hues(static_cast<size_t>(photo.Width()) * static_cast<size_t>(photo.Height()));
  for (auto _ : state) mondoray::MixHues(photo, 0, 0, photo.Width(), photo.Height(), hues.data(), static_cast<size_t>(photo.Width()));
}

void BM_MixPreviewRender(benchmark::State& state) {
  mondoray::Bitmap colour;
  colour.Assign(Photo24MP());
  const mondoray::MixPreview preview(std::move(colour));
  std::vector<uint8_t> rows(static_cast<size_t>(preview.Width()) * static_cast<size_t>(preview.Height()));
  GreyMixSettings mix = WithSliders();
  int step = 0;
  for (auto _ : state) {
    mix.colours[5] = -40 + (step++ % 20);  // a slider on the move
    preview.Render(mix, rows.data(), static_cast<size_t>(preview.Width()));
  }
}

BENCHMARK(BM_GreyByLuminance)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GreyMixFilmFilter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GreyMixSliders)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MixHues)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MixPreviewRender)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
