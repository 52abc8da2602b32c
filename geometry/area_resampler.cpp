// Area-coverage resampler: each target pixel is the area-weighted mean of the source rectangle
// it covers. Source and target pixel boundaries are merged into pieces along each axis; every
// pair of a horizontal and a vertical piece adds a sampled value times its area to its target
// pixel. Along an enlarged axis the value is interpolated (linear or cubic) at the piece's end;
// along a reduced axis it is the current source pixel.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/numeric.h"
#include "engine/sample_access.h"
#include "geometry/resamplers.h"

namespace mondoray {

namespace {

// Walks one axis: each piece ends at the next source boundary or, when that lies within
// 0.0001 before or beyond it, at the next target boundary (which completes a target pixel).
class PieceWalker {
 public:
  explicit PieceWalker(long double step) : step_(step) {}

  struct Piece {
    int source;               // the current source pixel
    long double length;
    long double fraction;     // sampling position within the source pixel, 0 .. 1
    bool completes;
  };

  Piece Next() {
    Piece piece{source_, 0, 1, false};
    long double end;
    if (source_ + 1 + 0.0001L >= boundary_ + step_) {
      end = boundary_ + step_;
      boundary_ = end;
      piece.fraction = end - source_;
      piece.completes = true;
    } else {
      end = source_ + 1;
      ++source_;
    }
    piece.length = end - position_;
    position_ = end;
    return piece;
  }

 private:
  long double step_;
  int source_ = 0;
  long double boundary_ = 0;
  long double position_ = 0;
};

// Cubic convolution with a = -1.
long double CubicWeight(long double t) {
  t = std::fabs(t);
  if (t <= 1) return t * t * t - 2 * t * t + 1;
  if (t <= 2) return -t * t * t + 5 * t * t - 8 * t + 4;
  return 0;
}

struct CubicWeights {
  std::array<long double, 4> w;  // for the pixels at -1, 0, +1, +2
  explicit CubicWeights(long double f) : w{CubicWeight(f + 1), CubicWeight(f), CubicWeight(1 - f), CubicWeight(2 - f)} {}
  template <int Max>
  long double Apply(long double pm, long double p0, long double p1, long double p2) const {
    const long double v = w[0] * pm + w[1] * p0 + w[2] * p1 + w[3] * p2;
    return v < 0 ? 0 : (v > Max ? Max : v);
  }
};

struct HorizontalPiece {
  int target;
  std::array<int, 4> columns;  // source columns -1 .. +2 around the current one, clamped
  double length;
  long double fraction;
  CubicWeights cubic;
};

template <typename Sample, int Channels, int Max>
void Run(const Bitmap& source, Bitmap& target, bool cubic, const Bitmap* alpha,
         const ResampleProgress& progress) {
  const int sw = source.Width(), sh = source.Height();
  const int tw = target.Width(), th = target.Height();
  const long double sx = static_cast<long double>(sw) / tw;
  const long double sy = static_cast<long double>(sh) / th;
  const bool enlargeX = sx < 1, enlargeY = sy < 1;
  const long double scale = 1 / (sx * sy);

  auto clampColumn = [&](int x) { return std::clamp(x, 0, sw - 1); };
  auto clampRow = [&](int y) { return std::clamp(y, 0, sh - 1); };

  std::vector<HorizontalPiece> pieces;
  pieces.reserve(static_cast<size_t>(sw) + static_cast<size_t>(tw));
  {
    PieceWalker walker(sx);
    for (int t = 0; t < tw;) {
      const PieceWalker::Piece p = walker.Next();
      const int s = clampColumn(p.source);
      pieces.push_back(HorizontalPiece{t,
                                       {clampColumn(s - 1), s, clampColumn(s + 1), clampColumn(s + 2)},
                                       static_cast<double>(p.length),
                                       p.fraction,
                                       CubicWeights(p.fraction)});
      if (p.completes) ++t;
    }
  }

  std::vector<double> sums(static_cast<size_t>(tw) * Channels, 0.0);
  PieceWalker walker(sy);
  int targetRow = 0;
  while (targetRow < th) {
    const PieceWalker::Piece v = walker.Next();
    const int sr = clampRow(v.source);
    const std::array<const uint8_t*, 4> rows = {source.GetScanLine(clampRow(sr - 1)), source.GetScanLine(sr),
                                                source.GetScanLine(clampRow(sr + 1)),
                                                source.GetScanLine(clampRow(sr + 2))};
    const uint8_t* alphaRow0 = alpha ? alpha->GetScanLine(sr) : nullptr;
    const uint8_t* alphaRow1 = alpha ? alpha->GetScanLine(clampRow(sr + 1)) : nullptr;
    const long double fy = v.fraction;
    const CubicWeights cubicY(fy);
    const long double height = v.length;

    for (const HorizontalPiece& h : pieces) {
      const long double fx = h.fraction;
      auto at = [&](int dy, int dx, int c) -> long double {
        return LoadSample<Sample>(rows[static_cast<size_t>(dy + 1)],
                                  static_cast<size_t>(h.columns[static_cast<size_t>(dx + 1)]) * Channels + c);
      };
      // The four neighbours of the bilinear case, replaced as a whole by the colour of the last
      // one whose alpha exceeds another's when their alpha values differ.
      int alphaDx = 0, alphaDy = 0;
      bool alphaSubstitute = false;
      if (alpha && enlargeX && enlargeY && !cubic) {
        const std::array<uint8_t, 4> a = {alphaRow0[h.columns[1]], alphaRow0[h.columns[2]], alphaRow1[h.columns[1]],
                                          alphaRow1[h.columns[2]]};
        const uint8_t lowest = *std::min_element(a.begin(), a.end());
        if (*std::max_element(a.begin(), a.end()) != lowest) {
          for (int k = 3; k >= 0; --k)
            if (a[static_cast<size_t>(k)] > lowest) {
              alphaSubstitute = true;
              alphaDx = k & 1;
              alphaDy = k >> 1;
              break;
            }
        }
      }
      double* out = sums.data() + static_cast<size_t>(h.target) * Channels;
      for (int c = 0; c < Channels; ++c) {
        long double value;
        if (!enlargeX && !enlargeY) {
          value = at(0, 0, c);
        } else if (enlargeX && !enlargeY) {
          value = cubic ? h.cubic.Apply<Max>(at(0, -1, c), at(0, 0, c), at(0, 1, c), at(0, 2, c))
                        : (1 - fx) * at(0, 0, c) + fx * at(0, 1, c);
        } else if (!enlargeX) {
          value = cubic ? cubicY.Apply<Max>(at(-1, 0, c), at(0, 0, c), at(1, 0, c), at(2, 0, c))
                        : (1 - fy) * at(0, 0, c) + fy * at(1, 0, c);
        } else if (cubic) {
          std::array<long double, 4> across;
          for (int dy = -1; dy <= 2; ++dy)
            across[static_cast<size_t>(dy + 1)] = static_cast<long double>(
                Round(h.cubic.Apply<Max>(at(dy, -1, c), at(dy, 0, c), at(dy, 1, c), at(dy, 2, c))));
          value = cubicY.Apply<Max>(across[0], across[1], across[2], across[3]);
        } else {
          long double p0 = at(0, 0, c), p1 = at(0, 1, c), q0 = at(1, 0, c), q1 = at(1, 1, c);
          if (alphaSubstitute) p0 = p1 = q0 = q1 = at(alphaDy, alphaDx, c);
          value = (1 - fy) * ((1 - fx) * p0 + fx * p1) + fy * ((1 - fx) * q0 + fx * q1);
        }
        out[c] = static_cast<double>(out[c] + value * h.length * height);
      }
    }

    if (v.completes) {
      uint8_t* row = target.GetScanLine(targetRow);
      for (size_t i = 0; i < sums.size(); ++i) {
        const int64_t r = Round(sums[i] * scale);
        StoreSample<Sample>(row, i, static_cast<Sample>(r < 0 ? 0 : (r > Max ? Max : r)));
      }
      std::fill(sums.begin(), sums.end(), 0.0);
      ++targetRow;
      if (progress) progress(static_cast<int>(Trunc(100.0L * targetRow / th)));
    }
  }
}

}  // namespace

void AreaResample(const Bitmap& source, Bitmap& target, ResampleFilter filter, const Bitmap* sourceAlpha,
                  const ResampleProgress& progress) {
  const bool cubic = filter == ResampleFilter::Bicubic;
  switch (source.Format()) {
    case PixelFormat::Rgb24: Run<uint8_t, 3, 255>(source, target, cubic, sourceAlpha, progress); break;
    case PixelFormat::Grey8: Run<uint8_t, 1, 255>(source, target, cubic, nullptr, progress); break;
    case PixelFormat::Grey16: Run<uint16_t, 1, 65535>(source, target, cubic, nullptr, progress); break;
    case PixelFormat::Rgb48: Run<uint16_t, 3, 65535>(source, target, cubic, nullptr, progress); break;
    default: throw Error("the area-coverage resampler cannot work on pixel format " +
                         std::string(PixelFormatName(source.Format())));
  }
}

}  // namespace mondoray
