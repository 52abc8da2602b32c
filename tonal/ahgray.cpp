#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "engine/numeric.h"
#include "engine/parallel_rows.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

using LD = long double;

// The linear light of a channel value, held as a double.
double Linearise(int v) {
  const LD x = static_cast<LD>(v) / 255;
  if (x <= 0.03928L) return static_cast<double>(x / 12.92L);
  return static_cast<double>(std::exp(2.4L * std::log((x + 0.055L) / 1.055L)));
}

// The grey value of a luminance: sRGB-encoded, rounded ties-to-even, limited to 0..255.
int Encode(double y) {
  double e;
  if (y <= 0.00304L)
    e = static_cast<double>(y * 12.92L);
  else
    e = static_cast<double>(std::exp(std::log(static_cast<LD>(y)) / 2.4L) * 1.055L - 0.055L);
  return ClampByte(Round(255 * static_cast<LD>(e)));
}

// Encode for every pixel without a logarithm and an exponential each: the encoding never
// decreases with the luminance, so it is fixed by the 255 luminances where it steps up, found
// once by bisection over the doubles. A luminance within a hair of such a step is left to the
// direct encoding, which keeps the result exact even where the functions wobble in their last
// bit and lets the caller locate the luminance with a cheaper sum.
class GreyEncoder {
 public:
  GreyEncoder() {
    // Sentinels far outside 0..1, the range of luminances.
    step_[0] = -1;
    step_[256] = 3;
    for (int g = 1; g <= 255; ++g) {
      uint64_t lo = std::bit_cast<uint64_t>(0.0), hi = std::bit_cast<uint64_t>(2.0);  // Encode(lo) < g <= Encode(hi)
      while (hi - lo > 1) {
        const uint64_t mid = lo + (hi - lo) / 2;
        (Encode(std::bit_cast<double>(mid)) >= g ? hi : lo) = mid;
      }
      step_[g] = std::bit_cast<double>(hi);
    }
    // The closest two steps lie 3.0e-4 apart, so cells of 1/4096 hold at most one step each.
    for (int g = 2; g <= 255; ++g)
      if (step_[g] - step_[g - 1] <= 1.0 / kCellsPerUnit) throw std::logic_error("grey steps closer than a cell");
    int g = 0;
    for (int k = 0; k < kCells; ++k) {
      const double start = static_cast<double>(k) / kCellsPerUnit, end = static_cast<double>(k + 1) / kCellsPerUnit;
      while (step_[g + 1] <= start) ++g;
      base_[k] = static_cast<uint8_t>(g);
      inside_[k] = step_[g + 1] < end ? step_[g + 1] : step_[256];
    }
  }

  // The grey of any luminance within 2^-48 (relative) of y, or -1 when y lies so close to a step
  // that only the exact luminance can tell.
  int Grey(double y) const {
    const int k = std::min(static_cast<int>(y * kCellsPerUnit), kCells - 1);
    const int g = base_[k] + (y >= inside_[k] ? 1 : 0);
    return Near(y, step_[g]) || Near(y, step_[g + 1]) ? -1 : g;
  }

 private:
  static constexpr int kCellsPerUnit = 4096;
  static constexpr int kCells = kCellsPerUnit + 1;  // the last one reaches beyond 1
  static bool Near(double y, double step) { return std::fabs(y - step) <= step * 0x1p-40; }

  std::array<double, 257> step_;  // step_[g]: the smallest luminance encoded as g or more
  std::array<uint8_t, kCells> base_;  // the grey at the start of each cell
  std::array<double, kCells> inside_;  // the step inside each cell, or the upper sentinel
};

struct Luminance {
  // Each channel's weighted linear light, as the extended products the sum is formed from, and
  // rounded to doubles for the quick sum that decides most pixels.
  std::array<LD, 256> red, green, blue;
  std::array<double, 256> redD, greenD, blueD;
  GreyEncoder encoder;

  Luminance() {
    for (int v = 0; v < 256; ++v) {
      const LD lin = Linearise(v);
      red[v] = lin * 0.2126L;
      green[v] = lin * 0.7152L;
      blue[v] = lin * 0.0722L;
      redD[v] = static_cast<double>(red[v]);
      greenD[v] = static_cast<double>(green[v]);
      blueD[v] = static_cast<double>(blue[v]);
    }
  }

  // The terms are never negative, so the double sum stays within 2^-50 of the extended one.
  uint8_t Grey(TRGB c) const {
    const int g = encoder.Grey(redD[c.r] + greenD[c.g] + blueD[c.b]);
    if (g >= 0) return static_cast<uint8_t>(g);
    return static_cast<uint8_t>(Encode(static_cast<double>(red[c.r] + green[c.g] + blue[c.b])));
  }
};

// Built once and only read afterwards, also by parallel conversions.
const Luminance& LuminanceTables() {
  static const Luminance tables;
  return tables;
}

}  // namespace

void ConvertToAHGray(TImageProc& proc) {
  auto frame = proc.BeginImageProcessing(0, "ConvertToGray");
  if (!frame) return;
  TIEBitmap& work = *frame->work;
  if (work.PixelFormat() == ie24RGB) {
    const int x1 = frame->x1, y1 = frame->y1;
    const int x2 = std::min(frame->x2, work.Width()), y2 = std::min(frame->y2, work.Height());
    const Luminance& lum = LuminanceTables();
    const double step = static_cast<double>(100 / ((static_cast<LD>(y2 - 1) - y1) + 0.5L));
    ParallelRows(
        y1, y2, std::max(x2 - x1, 0),
        [&](int y) {
          TRGB* px = work.RGBRow(y);
          TRGB last{0, 0, 0};
          uint8_t lastGrey = 0;  // black stays black
          for (int x = x1; x < x2; ++x) {
            const TRGB c = px[x];
            if (!(c == last)) {
              last = c;
              lastGrey = lum.Grey(c);
            }
            px[x] = {lastGrey, lastGrey, lastGrey};
          }
        },
        [&](int y) {
          if (proc.HasProgressHandler()) proc.Progress(static_cast<int>(Trunc((y - y1 + 1) * static_cast<LD>(step))));
        });
  }
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace mondoray
