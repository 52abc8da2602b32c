#pragma once
// A plane of values, rows top-down, for the intermediate stages of an operation.

#include <cstddef>
#include <cstdint>

#include "engine/large_buffer.h"

namespace mondoray {

template <typename T>
class Plane {
 public:
  // The content is undefined until written. Throws std::bad_alloc.
  Plane(int width, int height)
      : width_(width), height_(height), values_(AllocateLarge<T>(static_cast<size_t>(width) * static_cast<size_t>(height))) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  T* Row(int y) { return values_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const T* Row(int y) const { return values_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_); }

 private:
  int width_;
  int height_;
  LargeBuffer<T> values_;
};

using FloatPlane = Plane<float>;
using BytePlane = Plane<uint8_t>;

}  // namespace mondoray
