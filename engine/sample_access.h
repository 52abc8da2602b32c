#pragma once
// Reading and writing multi-byte samples in a row without alignment assumptions.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace mondoray {

template <typename Sample>
Sample LoadSample(const uint8_t* row, size_t i) {
  Sample v;
  std::memcpy(&v, row + i * sizeof(Sample), sizeof(Sample));
  return v;
}

template <typename Sample>
void StoreSample(uint8_t* row, size_t i, Sample v) {
  std::memcpy(row + i * sizeof(Sample), &v, sizeof(Sample));
}

}  // namespace mondoray
