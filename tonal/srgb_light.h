#pragma once
// The sRGB transfer as the grey conversion has always computed it: 8-bit values to linear light
// and back, with thresholds 0.03928 and 0.00304 and each value formed in extended precision and
// kept as a double. The pair gives back every 8-bit value of a grey pixel exactly, which is what
// keeps greys unchanged under every grey mix.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace mondoray {

// The linear light of each 8-bit value, 0 for 0 and 1 for 255.
const std::array<double, 256>& LinearLight();

// The 8-bit value of linear light y: sRGB-encoded, rounded ties-to-even, limited to 0..255. Costs
// a logarithm and an exponential.
int EncodeLight(double y);

// EncodeLight to the bit, for any double, by a table lookup and one compare: the encoding never
// decreases, so it is fixed by the 255 values of y where it steps up.
class LightEncoder {
 public:
  LightEncoder();
  uint8_t operator()(double y) const {
    // Limited to [0, the double below 1], which encode as 0 and 255 as everything beyond them
    // does; without a branch.
    y = std::min(std::max(y, 0.0), kBelowOne);
    const int cell = static_cast<int>(y * kCells);  // exact: a power of two
    const uint8_t below = below_[static_cast<size_t>(cell)];
    return static_cast<uint8_t>(below + (y >= steps_[below + 1u] ? 1 : 0));
  }
  // The smallest y encoded as g or more, for g in 1..255 (steps[256] is beyond every y).
  const std::array<double, 257>& Steps() const { return steps_; }

 private:
  static constexpr int kCells = 4096;
  static constexpr double kBelowOne = 1.0 - 0x1p-53;  // the closest two steps lie 3.0e-4 apart, a cell is 2.4e-4
  std::array<double, 257> steps_;
  std::array<uint8_t, kCells> below_;  // the value at the start of each cell
};

// Built once and only read afterwards, also from several threads.
const LightEncoder& SharedLightEncoder();

}  // namespace mondoray
