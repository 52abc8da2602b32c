#include "bench_images.h"

#include <cstdint>

namespace mondoray::bench {

void MakePhotoLike(Bitmap& bitmap, int width, int height, PixelFormat format) {
  bitmap.Allocate(width, height, PixelFormat::Rgb24);
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    Rgb* row = bitmap.RGBRow(y);
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int n = static_cast<int>(noise >> 28);
      row[x].r = static_cast<uint8_t>((x * 200 / width + n + 20) & 0xFF);
      row[x].g = static_cast<uint8_t>((y * 180 / height + n + 30) & 0xFF);
      row[x].b = static_cast<uint8_t>(((x + y) * 150 / (width + height) + n + 40) & 0xFF);
    }
  }
  if (format != PixelFormat::Rgb24) bitmap.SetPixelFormat(format);
}

}  // namespace mondoray::bench
