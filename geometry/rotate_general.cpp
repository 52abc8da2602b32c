/*
 * Rotates a bitmap by any angle onto a canvas the size of the turned bounding box. RotateGeneral
 * removes dest's alpha channel, allocates dest in the source's format with its palette and fills
 * it with the background. It then builds an InverseMap that takes each result pixel centre back
 * into source coordinates. SampleBilinear (smooth Rgb24 or Grey8) or SampleNearest overwrites only
 * the pixels whose centre lands inside the source, so every other pixel keeps the background.
 */
#include "geometry/rotate_general.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "engine/numeric.h"
#include "geometry/background_fill.h"

namespace mondoray {

namespace {

// Maps a result pixel centre back into the source, in source pixel units.
struct InverseMap {
  double cosA, sinA;
  double sourceCentreX, sourceCentreY, destCentreX, destCentreY;
  // Rotates the pixel centre's offset from the result centre about the source centre. At 90
  // degrees (cos 0, sin 1), dx = 1 and dy = 0 give sx = sourceCentreX and sy = sourceCentreY + 1.
  void At(int x, int y, double& sx, double& sy) const {
    const double dx = x + 0.5 - destCentreX;
    const double dy = y + 0.5 - destCentreY;
    sx = sourceCentreX + dx * cosA - dy * sinA;
    sy = sourceCentreY + dx * sinA + dy * cosA;
  }
};

void SampleNearest(const Bitmap& source, Bitmap& dest, const InverseMap& map) {
  const int w = source.Width(), h = source.Height();
  const bool bits = source.Format() == PixelFormat::Bilevel;
  // Bytes per pixel for the memcpy path; the Bilevel path copies single bits and ignores it.
  const size_t size = static_cast<size_t>(source.BitCount() / 8);
  for (int y = 0; y < dest.Height(); ++y) {
    uint8_t* out = dest.GetScanLine(y);
    for (int x = 0; x < dest.Width(); ++x) {
      double sx, sy;
      map.At(x, y, sx, sy);
      // Written as a negated test so a NaN coordinate is skipped too; skipped pixels keep the
      // background fill.
      if (!(sx >= 0 && sx < w && sy >= 0 && sy < h)) continue;
      const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
      const uint8_t* in = source.GetScanLine(iy);
      if (bits)
        SetBit(out, x, GetBit(in, ix));
      else
        std::memcpy(out + x * size, in + ix * size, size);
    }
  }
}

// Bilinear on whole-byte channels, weights in 1/256; samples beyond the edge repeat the edge.
void SampleBilinear(const Bitmap& source, Bitmap& dest, const InverseMap& map, int channels) {
  const int w = source.Width(), h = source.Height();
  for (int y = 0; y < dest.Height(); ++y) {
    uint8_t* out = dest.GetScanLine(y);
    for (int x = 0; x < dest.Width(); ++x) {
      double sx, sy;
      map.At(x, y, sx, sy);
      if (!(sx >= 0 && sx < w && sy >= 0 && sy < h)) continue;
      // Shifts to pixel-centre coordinates. For sx = 2.75, fx = 2.25, x0 = 2 and wx = 64, so
      // column 2 weighs 192/256 and column 3 weighs 64/256.
      const double fx = sx - 0.5, fy = sy - 0.5;
      const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
      const int wx = static_cast<int>((fx - x0) * 256), wy = static_cast<int>((fy - y0) * 256);
      // Near the edge both neighbours clamp to the same pixel: sx < 0.5 gives x0 = -1, and xa and
      // xb both become column 0.
      const int xa = std::max(x0, 0) * channels, xb = std::min(x0 + 1, w - 1) * channels;
      const uint8_t* top = source.GetScanLine(std::max(y0, 0));
      const uint8_t* bottom = source.GetScanLine(std::min(y0 + 1, h - 1));
      for (int c = 0; c < channels; ++c) {
        const int upper = top[xa + c] * (256 - wx) + top[xb + c] * wx;
        const int lower = bottom[xa + c] * (256 - wx) + bottom[xb + c] * wx;
        // The result is on a 1/65536 scale with at most 255 * 65536, which fits an int; adding
        // 32768 rounds to nearest.
        out[x * channels + c] = static_cast<uint8_t>((upper * (256 - wy) + lower * wy + 32768) >> 16);
      }
    }
  }
}

}  // namespace

void RotateGeneral(const Bitmap& source, Bitmap& dest, long double angle, bool smooth, RgbColour background) {
  dest.RemoveAlphaChannel();
  if (source.IsEmpty()) {
    dest.FreeImage();
    return;
  }
  const double radians = static_cast<double>(angle * std::numbers::pi_v<long double> / 180);
  const double cosA = std::cos(radians), sinA = std::sin(radians);
  const int w = source.Width(), h = source.Height();
  const double ac = std::fabs(cosA), as = std::fabs(sinA);
  // For 100 x 50 at 30 degrees: 0.866 * 100 + 0.5 * 50 = 111.6 gives 112, and 0.5 * 100 + 0.866 *
  // 50 = 93.3 gives 93. The minimum of 1 keeps a thin result from collapsing to zero.
  const int destW = static_cast<int>(std::max<int64_t>(1, Round(ac * w + as * h)));
  const int destH = static_cast<int>(std::max<int64_t>(1, Round(as * w + ac * h)));
  if (!dest.Allocate(destW, destH, source.Format())) throw std::bad_alloc();
  source.CopyPaletteTo(dest);
  // Filled before sampling because the samplers skip uncovered pixels.
  FillWithColor(dest, background);

  // Centres are half sizes in pixel units, matching the +0.5 that At adds to pixel indices.
  const InverseMap map{cosA, sinA, w / 2.0, h / 2.0, destW / 2.0, destH / 2.0};
  const PixelFormat format = source.Format();
  if (smooth && (format == PixelFormat::Rgb24 || format == PixelFormat::Grey8))
    SampleBilinear(source, dest, map, format == PixelFormat::Rgb24 ? 3 : 1);
  else
    SampleNearest(source, dest, map);
}

}  // namespace mondoray
