#pragma once
// Gaussian blur of an 8-bit plane with integer weights of 16 fractional bits; samples beyond
// either end of a line repeat the end sample.

#include <array>
#include <cstdint>

#include "engine/bitmap.h"

namespace mondoray {

struct IntegerGaussianKernel {
  static constexpr int kMaxReach = 100;
  // weight[k + kMaxReach] for k = -kMaxReach..kMaxReach; weights beyond reach are 0.
  std::array<uint32_t, 2 * kMaxReach + 1> weight{};
  int reach = kMaxReach;
  uint32_t At(int k) const { return weight[static_cast<size_t>(k + kMaxReach)]; }
};

IntegerGaussianKernel MakeIntegerGaussianKernel(double radius);

// Rows first, then columns of the result; an PixelFormat::Grey8 plane in place.
void IntegerGaussianBlur(Bitmap& plane, double radius);

}  // namespace mondoray
