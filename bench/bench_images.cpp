/*
 * Builds deterministic synthetic images for the benchmarks. PhotoLike24MP builds its image once
 * and shares it, and RunOn24MP copies that image into a reused Processor before each timed call,
 * reporting megapixels per second.
 */
#include "bench_images.h"

#include <cstdint>

namespace mondoray::bench {

void MakePhotoLike(Bitmap& bitmap, int width, int height, PixelFormat format) {
  // The image is always drawn as Rgb24 and converted at the end, so the pixel values do not depend
  // on format.
  bitmap.Allocate(width, height, PixelFormat::Rgb24);
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    Rgb* row = bitmap.RGBRow(y);
    for (int x = 0; x < width; ++x) {
      // A linear congruential step from a fixed seed, so every run draws the same image.
      noise = noise * 1664525u + 1013904223u;
      // The top four bits give n in 0 to 15; at the middle column red then spans 120 to 135.
      const int n = static_cast<int>(noise >> 28);
      row[x].r = static_cast<uint8_t>((x * 200 / width + n + 20) & 0xFF);
      row[x].g = static_cast<uint8_t>((y * 180 / height + n + 30) & 0xFF);
      row[x].b = static_cast<uint8_t>(((x + y) * 150 / (width + height) + n + 40) & 0xFF);
    }
  }
  if (format != PixelFormat::Rgb24) bitmap.SetPixelFormat(format);
}

const Bitmap& PhotoLike24MP() {
  // A static local is built once, on first use.
  static const Bitmap photo = [] {
    Bitmap b;
    MakePhotoLike(b, 6000, 4000);
    return b;
  }();
  return photo;
}

void RunOn24MP(benchmark::State& state, const std::function<void(Processor&)>& operation) {
  Bitmap image;
  // proc keeps working on image, which Assign refills each time, so every operation starts from
  // the same pixels.
  Processor proc(image);
  for (auto _ : state) {
    state.PauseTiming();
    image.Assign(PhotoLike24MP());
    state.ResumeTiming();
    operation(proc);
  }
  state.counters["MP/s"] = benchmark::Counter(24.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace mondoray::bench
