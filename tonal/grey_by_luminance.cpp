#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "engine/grey_weights.h"
#include "engine/numeric.h"
#include "engine/parallel_rows.h"
#include "tonal/grey_by_luminance.h"
#include "tonal/srgb_light.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

using Extended = long double;

// The grey of every colour without a logarithm and an exponential each. The encoding never
// decreases with the luminance, so it is fixed by the 255 luminances where it steps up (the
// light encoder's steps). Per pixel the luminance is summed in whole units of 2^-23
// from rounded channel terms, which lands within 1.5 units of the exact sum; a cell of 2^11
// units holds at most one step, so one compare with that step gives the grey. A sum within
// kMargin units of the step is left to the exact sum and the direct encoding: any other sum is
// on the same side of the step as the exact luminance, which lies at least 0.9 units (1e-7)
// away from it: far beyond where the encoding functions wobble in their last bit.
class GreyTables {
 public:
  GreyTables() {
    for (int v = 0; v < 256; ++v) {
      const Extended lin = LinearLight()[static_cast<size_t>(v)];
      terms_.red[v] = lin * kLinearLuminance.red;
      terms_.green[v] = lin * kLinearLuminance.green;
      terms_.blue[v] = lin * kLinearLuminance.blue;
      redUnits_[v] = ToUnits(terms_.red[v]);
      greenUnits_[v] = ToUnits(terms_.green[v]);
      blueUnits_[v] = ToUnits(terms_.blue[v]);
    }
    if (redUnits_[255] + greenUnits_[255] + blueUnits_[255] >= uint32_t{kCells} << kCellBits)
      throw std::logic_error("luminance beyond the last cell");

    // step[g]: the smallest luminance encoded as g or more, in units.
    std::array<Extended, 256> step{};
    for (int g = 1; g <= 255; ++g)
      step[g] = std::ldexp(static_cast<Extended>(SharedLightEncoder().Steps()[static_cast<size_t>(g)]), kUnitBits);
    // Each cell takes the one step within reach of its sums, if any, and the grey below it.
    int below = 0;  // steps wholly below the current cell
    for (int k = 0; k < kCells; ++k) {
      const Extended start = static_cast<Extended>(k << kCellBits) - kReach, end = static_cast<Extended>((k + 1) << kCellBits) + kReach;
      while (below < 255 && step[below + 1] < start) ++below;
      uint32_t key = kNoStep;
      if (below < 255 && step[below + 1] <= end) {
        if (below + 1 < 255 && step[below + 2] <= end) throw std::logic_error("two grey steps in one cell");
        key = static_cast<uint32_t>(std::llround(step[below + 1]));
      }
      cells_[k] = key << 8 | static_cast<uint32_t>(below);
    }
  }

  double Luminance(Rgb c) const {
    return static_cast<double>(terms_.red[c.r] + terms_.green[c.g] + terms_.blue[c.b]);
  }

  uint8_t Grey(Rgb c) const {
    const uint32_t y = redUnits_[c.r] + greenUnits_[c.g] + blueUnits_[c.b];
    const uint32_t cell = cells_[y >> kCellBits], key = cell >> 8;
    if (y - key + kMargin <= 2 * kMargin) return Exact(c);
    return static_cast<uint8_t>((cell & 0xFF) + (y >= key ? 1 : 0));
  }

 private:
  static constexpr int kUnitBits = 23;
  static constexpr int kCellBits = 11;  // cells of 2^-12: the closest two steps lie 3.0e-4 apart
  static constexpr int kCells = 4097;   // the last one holds white
  static constexpr uint32_t kMargin = 2;
  static constexpr int kReach = 4;  // a sum strays less than this from its cell
  static constexpr uint32_t kNoStep = (1u << 24) - 1;  // far above every sum, also after the margin

  static uint32_t ToUnits(Extended term) { return static_cast<uint32_t>(std::llround(std::ldexp(term, kUnitBits))); }

  uint8_t Exact(Rgb c) const { return static_cast<uint8_t>(EncodeLight(Luminance(c))); }

  // Each channel's weighted linear light, as the extended products the exact sum is formed from.
  // Each channel value's weighted linear light, the terms the exact sum is formed from.
  struct {
    std::array<Extended, 256> red, green, blue;
  } terms_;
  std::array<uint32_t, 256> redUnits_, greenUnits_, blueUnits_;
  // Per cell the step within reach in units (kNoStep for none) above the grey below it (8 bits).
  std::array<uint32_t, kCells> cells_;
};

// Built once and only read afterwards, also by parallel conversions.
const GreyTables& Tables() {
  static const GreyTables tables;
  return tables;
}

}  // namespace

double LuminanceOf(Rgb c) { return Tables().Luminance(c); }

uint8_t LuminanceGrey(Rgb c) { return Tables().Grey(c); }

void GreyByLuminance(Processor& proc) {
  auto frame = proc.BeginImageProcessing(0, "ConvertToGray");
  if (!frame) return;
  Bitmap& work = *frame->work;
  if (work.Format() == PixelFormat::Rgb24) {
    const int x1 = frame->x1, y1 = frame->y1;
    const int x2 = std::min(frame->x2, work.Width()), y2 = std::min(frame->y2, work.Height());
    const GreyTables& tables = Tables();
    const double step = static_cast<double>(100 / ((static_cast<Extended>(y2 - 1) - y1) + 0.5L));
    ParallelRows(
        y1, y2, std::max(x2 - x1, 0),
        [&](int y) {
          Rgb* px = work.RGBRow(y);
          for (int x = x1; x < x2; ++x) {
            const uint8_t g = tables.Grey(px[x]);
            px[x] = {g, g, g};
          }
        },
        [&](int y) {
          if (proc.HasProgressHandler()) proc.Progress(static_cast<int>(Trunc((y - y1 + 1) * static_cast<Extended>(step))));
        });
  }
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace mondoray
