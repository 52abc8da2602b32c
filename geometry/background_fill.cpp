/*
 * Fills a whole bitmap with one colour by mapping it to each format's sample. Grey and float
 * formats start from the grey level of a one-pixel conversion, palette images take the nearest
 * entry, and any other format takes the colour value itself.
 */
#include "geometry/background_fill.h"

#include <climits>

namespace mondoray {

namespace {

// The grey level the program's own 24-bit to 8-bit conversion gives the colour.
uint8_t GreyOf(Rgb color) {
  Bitmap pixel;
  pixel.Allocate(1, 1, PixelFormat::Rgb24);
  pixel.RGBRow(0)[0] = color;
  pixel.SetPixelFormat(PixelFormat::Grey8);
  return pixel.GetScanLine(0)[0];
}

int NearestPaletteIndex(const Bitmap& bitmap, Rgb color) {
  int best = 0;
  int bestDistance = INT_MAX;
  // Ties keep the lowest index, since only a strictly smaller squared distance replaces the best.
  for (int i = 0; i < 256; ++i) {
    const Rgb p = bitmap.GetPalette(i);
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

void FillWithColor(Bitmap& bitmap, RgbColour color) {
  const Rgb rgb = RgbOf(color);
  switch (bitmap.Format()) {
    case PixelFormat::Bilevel: bitmap.Fill(GreyOf(rgb) >= 128 ? 1 : 0); break;
    case PixelFormat::Grey8: bitmap.Fill(GreyOf(rgb)); break;
    // Multiplying by 257 spreads 0..255 over the full 16-bit range: 255 * 257 = 65535.
    case PixelFormat::Grey16: bitmap.Fill(GreyOf(rgb) * 257); break;
    case PixelFormat::Float32: bitmap.Fill(GreyOf(rgb) / 255.0); break;
    case PixelFormat::Palette8: bitmap.Fill(NearestPaletteIndex(bitmap, rgb)); break;
    default: bitmap.Fill(static_cast<double>(color)); break;
  }
}

}  // namespace mondoray
