/*
 * Builds the sRGB transfer pair. LinearLight tabulates each 8-bit value's light once, and
 * EncodeLight maps light back with a logarithm and an exponential. LightEncoder bisects against
 * EncodeLight for the 255 light values where the encoding steps up, then indexes them by cell so a
 * lookup needs one compare; SharedLightEncoder builds it once.
 */
#include "tonal/srgb_light.h"

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/numeric.h"

namespace mondoray {

namespace {

using Extended = long double;

double Linearise(int v) {
  const Extended x = static_cast<Extended>(v) / 255;
  // Below the threshold the curve is a straight line: v = 5 gives x = 0.019608 and light
  // 0.0015176.
  if (x <= 0.03928L) return static_cast<double>(x / 12.92L);
  return static_cast<double>(std::exp(2.4L * std::log((x + 0.055L) / 1.055L)));
}

}  // namespace

const std::array<double, 256>& LinearLight() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int v = 0; v < 256; ++v) t[static_cast<size_t>(v)] = Linearise(v);
    return t;
  }();
  return table;
}

int EncodeLight(double y) {
  double e;
  if (y <= 0.00304L)
    e = static_cast<double>(y * 12.92L);
  else
    e = static_cast<double>(std::exp(std::log(static_cast<Extended>(y)) / 2.4L) * 1.055L - 0.055L);
  return ClampByte(Round(255 * static_cast<Extended>(e)));
}

LightEncoder::LightEncoder() {
  steps_[0] = -std::numeric_limits<double>::infinity();
  steps_[256] = std::numeric_limits<double>::infinity();
  for (int g = 1; g <= 255; ++g) {
    // Bisection over the bit patterns of the non-negative doubles, which sort like the values.
    uint64_t lo = std::bit_cast<uint64_t>(0.0), hi = std::bit_cast<uint64_t>(2.0);  // Encode(lo) < g <= Encode(hi)
    // The loop ends with hi the smallest double that encodes as g or more.
    while (hi - lo > 1) {
      const uint64_t mid = lo + (hi - lo) / 2;
      (EncodeLight(std::bit_cast<double>(mid)) >= g ? hi : lo) = mid;
    }
    steps_[static_cast<size_t>(g)] = std::bit_cast<double>(hi);
  }
  int below = 0;
  for (int k = 0; k < kCells; ++k) {
    const double start = static_cast<double>(k) / kCells, end = static_cast<double>(k + 1) / kCells;
    while (below < 255 && steps_[static_cast<size_t>(below) + 1] <= start) ++below;
    // Allowing at most one step per cell is what lets operator() settle a cell with the single
    // compare against steps_[below + 1].
    if (below < 254 && steps_[static_cast<size_t>(below) + 2] < end) throw std::logic_error("two light steps in one cell");
    below_[static_cast<size_t>(k)] = static_cast<uint8_t>(below);
  }
  // operator() never looks above kBelowOne, so level 255 must begin at or below it.
  if (steps_[255] > kBelowOne) throw std::logic_error("white is not reached below 1");
}

const LightEncoder& SharedLightEncoder() {
  static const LightEncoder encoder;
  return encoder;
}

}  // namespace mondoray
