#pragma once
// The sum of a plane's values as the depth correction forms its half means.

#include <cmath>
#include <cstdint>

namespace mondoray {

// Sum of a plane's values in a double, rows top down, each row left to right, each step formed in
// extended precision and rounded back. While every value is 0 or between 2^-8 and 1 in magnitude
// (all multiples of 2^-31), every exact step fits the 64-bit mantissa, so adding in doubles
// rounds the same way; the luma planes are of that kind, anything else is summed the long way.
// Only past 2^22 does a step round at all.
template <typename PlaneT, typename ValueOf>
double PlaneSum(const PlaneT& plane, ValueOf valueOf) {
  const int width = plane.Width(), height = plane.Height();
  if (int64_t{width} * height < (int64_t{1} << 31)) {
    double sum = 0;
    bool fits = true;
    const auto add = [&](float v, double& to) {
      const float a = std::fabs(v);
      fits &= a == 0 || (a >= 0x1p-8f && a <= 1);
      to += v;
    };
    // Below 2^22 every partial sum of such values is exact, in any order: while a row cannot lift
    // the sum that far (each value is at most 1), it is added in eight interleaved sums.
    int y = 0;
    for (; y < height && std::fabs(sum) + width <= 0x1p22; ++y) {
      const auto* row = plane.Row(y);
      double part[8] = {};
      int x = 0;
      for (; x + 8 <= width; x += 8)
        for (int j = 0; j < 8; ++j) add(valueOf(row[x + j]), part[j]);
      for (; x < width; ++x) add(valueOf(row[x]), part[0]);
      for (const double p : part) sum += p;
    }
    for (; y < height; ++y) {
      const auto* row = plane.Row(y);
      for (int x = 0; x < width; ++x) add(valueOf(row[x]), sum);
    }
    if (fits) return sum;
  }
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = plane.Row(y);
    for (int x = 0; x < width; ++x) sum = static_cast<double>(sum + static_cast<long double>(valueOf(row[x])));
  }
  return sum;
}

}  // namespace mondoray
