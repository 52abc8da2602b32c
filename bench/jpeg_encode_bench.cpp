// Encoding a converted (grey) picture as JPEG, in parallel bands and by libjpeg alone, on one
// thread and on all. Argument: a converted picture (any format read), by default the 24 MP
// camera JPEG, whose colour takes the libjpeg route either way.
//   jpeg_encode_bench [--benchmark_...] [FILE]

#include <benchmark/benchmark.h>

#include <string>

#include "engine/bitmap.h"
#include "engine/parallel_rows.h"
#include "imagefiles/image_io.h"
#include "imagefiles/file_info.h"
#include "imagefiles/jpeg_codec.h"

namespace {

std::string file = "../shared/samples/exif_jpeg/sony_ilce6000_6000x4000.jpg";

const mondoray::Bitmap& Picture() {
  static const mondoray::Bitmap picture = [] {
    mondoray::Bitmap bitmap;
    mondoray::FileInfo params;
    mondoray::LoadFromFileAuto(file, bitmap, params);
    return bitmap;
  }();
  return picture;
}

// Arguments: bands (0 or 1), threads.
void BM_EncodeJpeg(benchmark::State& state) {
  mondoray::UseGreyJpegBands(state.range(0) != 0);
  const mondoray::ScopedWorkerThreads threads(static_cast<int>(state.range(1)));
  size_t bytes = 0;
  for (auto _ : state) bytes = mondoray::EncodeJpeg(Picture(), 90).size();
  state.counters["bytes"] = static_cast<double>(bytes);
  mondoray::UseGreyJpegBands(true);
}
BENCHMARK(BM_EncodeJpeg)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) file = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
