// The open dialog's preview of one file: a camera JPEG through its EXIF thumbnail, and a file
// without one decoded and reduced. Argument: the file (the 24 MP camera JPEG by default).
//   file_preview_bench [--benchmark_...] [FILE]

#include <benchmark/benchmark.h>

#include <string>

#include "imagefiles/file_preview.h"

namespace {

std::string file = "../shared/samples/exif_jpeg/sony_ilce6000_6000x4000.jpg";

void BM_FilePreview(benchmark::State& state) {
  int wholeDecodes = 0;
  for (auto _ : state) {
    mondoray::FilePreview preview = mondoray::ReadFilePreview(file, 200, [&] { ++wholeDecodes; });
    benchmark::DoNotOptimize(preview.picture.Width());
  }
  state.counters["whole decodes"] = wholeDecodes;
}
BENCHMARK(BM_FilePreview)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) file = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
