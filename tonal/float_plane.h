#pragma once
// A plane of single-precision values, rows top-down, for the intermediate stages of an operation.

#include <cstddef>
#include <memory>

namespace mondoray {

class FloatPlane {
 public:
  // The content is undefined until written. Throws std::bad_alloc.
  FloatPlane(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  float* Row(int y) { return values_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const float* Row(int y) const { return values_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_); }

 private:
  struct Free {
    void operator()(float* p) const;
  };
  int width_;
  int height_;
  std::unique_ptr<float[], Free> values_;
};

}  // namespace mondoray
