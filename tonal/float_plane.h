#pragma once
// A plane of single-precision values, rows top-down, for the intermediate stages of an operation.

#include <cstddef>

#include "engine/large_buffer.h"

namespace mondoray {

class FloatPlane {
 public:
  // The content is undefined until written. Throws std::bad_alloc.
  FloatPlane(int width, int height)
      : width_(width),
        height_(height),
        values_(AllocateLarge<float>(static_cast<size_t>(width) * static_cast<size_t>(height))) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  float* Row(int y) { return values_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const float* Row(int y) const { return values_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_); }

 private:
  int width_;
  int height_;
  LargeBuffer<float> values_;
};

}  // namespace mondoray
