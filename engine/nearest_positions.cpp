#include "engine/nearest_positions.h"

#include <algorithm>
#include <cstdint>

#include "engine/numeric.h"

namespace mondoray {

std::vector<int> NearestSourcePositions(int sourceSize, int targetSize) {
  const double ratio = static_cast<double>(sourceSize) / targetSize;
  std::vector<int> map(static_cast<size_t>(targetSize));
  // The limit to the last source position only guards the reads: ratio exceeds the exact quotient
  // by at most a relative 2^-53 and the product adds 2^-64, so ratio * (targetSize - 1) stays
  // below sourceSize for every size below 2^52, and the limit never changes a position.
  for (int i = 0; i < targetSize; ++i)
    map[static_cast<size_t>(i)] =
        static_cast<int>(std::min<int64_t>(Trunc(static_cast<long double>(ratio) * i), sourceSize - 1));
  return map;
}

}  // namespace mondoray
