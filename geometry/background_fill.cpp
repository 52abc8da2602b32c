#include "geometry/background_fill.h"

#include <climits>

namespace mondoray {

namespace {

// The grey level the program's own 24-bit to 8-bit conversion gives the colour.
uint8_t GreyOf(TRGB color) {
  TIEBitmap pixel;
  pixel.Allocate(1, 1, ie24RGB);
  pixel.RGBRow(0)[0] = color;
  pixel.SetPixelFormat(ie8g);
  return pixel.GetScanLine(0)[0];
}

int NearestPaletteIndex(const TIEBitmap& bitmap, TRGB color) {
  int best = 0;
  int bestDistance = INT_MAX;
  for (int i = 0; i < 256; ++i) {
    const TRGB p = bitmap.GetPalette(i);
    const int db = p.b - color.b, dg = p.g - color.g, dr = p.r - color.r;
    const int distance = db * db + dg * dg + dr * dr;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

void FillWithColor(TIEBitmap& bitmap, TColor color) {
  const TRGB rgb = ResolveColor(color);
  switch (bitmap.PixelFormat()) {
    case ie1g: bitmap.Fill(GreyOf(rgb) >= 128 ? 1 : 0); break;
    case ie8g: bitmap.Fill(GreyOf(rgb)); break;
    case ie16g: bitmap.Fill(GreyOf(rgb) * 257); break;
    case ie32f: bitmap.Fill(GreyOf(rgb) / 255.0); break;
    case ie8p: bitmap.Fill(NearestPaletteIndex(bitmap, rgb)); break;
    default: bitmap.Fill(static_cast<double>(color)); break;
  }
}

}  // namespace mondoray
