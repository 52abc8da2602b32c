#include "engine/display_rows.h"

#include <cstring>
#include <vector>

namespace mondoray {

bool CanDisplay(TIEPixelFormat format) {
  return format == ie24RGB || TIEBitmap::CanConvert(format, ie24RGB);
}

void DisplayRowRGB(const TIEBitmap& image, int row, uint8_t* rgb) {
  const int width = image.Width();
  const auto swapToRGB = [width](const uint8_t* bgr, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
      out[3 * x] = bgr[3 * x + 2];
      out[3 * x + 1] = bgr[3 * x + 1];
      out[3 * x + 2] = bgr[3 * x];
    }
  };
  switch (image.PixelFormat()) {
    case ie24RGB:
      swapToRGB(image.GetScanLine(row), rgb);
      return;
    case ie8g: {
      const uint8_t* g = image.GetScanLine(row);
      for (int x = 0; x < width; ++x) rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = g[x];
      return;
    }
    default:
      break;
  }
  thread_local std::vector<uint8_t> bgr;
  bgr.resize(static_cast<size_t>(TIEBitmap::RowLenFor(width, ie24RGB)));
  if (!ConvertScanLine(image, row, ie24RGB, bgr.data())) {
    std::memset(rgb, 0, static_cast<size_t>(width) * 3);
    return;
  }
  swapToRGB(bgr.data(), rgb);
}

}  // namespace mondoray
