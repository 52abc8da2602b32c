#pragma once
// The sum of a plane's values as the depth correction forms its half means.

#include <cmath>
#include <cstdint>
#include <vector>

namespace mondoray {

// sum += each of values in turn, each step rounded to a double, where every value is 0 or from
// 2^-8 to 1, the sum at least 0, and every partial sum lies in the binade of the first: formed in
// whole units, with the rounding of each step counted, at far less than a step each. Returns
// false, and leaves sum, where that does not hold or the processor lacks the instructions.
bool AddRowInBinade(const float* values, int count, double& sum);

// Sum of a plane's values in a double, rows top down, each row left to right, each step formed in
// extended precision and rounded back; taken a row at a time, so that the rows need not be held
// together. While every value is 0 or between 2^-8 and 1 in magnitude (all multiples of 2^-31)
// and fewer than 2^31 have been added, every exact step fits the 64-bit mantissa, so adding in
// doubles rounds the same way; the luma planes are of that kind. From the first row that is not,
// the sum goes on the long way. Only past 2^22 does a step round at all.
class RunningPlaneSum {
 public:
  explicit RunningPlaneSum(int width) : width_(width) {}

  template <typename T, typename ValueOf>
  void AddRow(const T* row, ValueOf valueOf) {
    if (!longWay_ && count_ + width_ < (int64_t{1} << 31)) {
      double sum = sum_;
      bool fits = true;
      const auto add = [&](float v, double& to) {
        const float a = std::fabs(v);
        fits &= a == 0 || (a >= 0x1p-8f && a <= 1);
        to += v;
      };
      // Below 2^22 every partial sum of such values is exact, in any order: while a row cannot lift
      // the sum that far (each value is at most 1), it is added in eight interleaved sums.
      interleaved_ = interleaved_ && std::fabs(sum) + width_ <= 0x1p22;
      thread_local std::vector<float> values;
      values.resize(static_cast<size_t>(width_));
      for (int x = 0; x < width_; ++x) values[static_cast<size_t>(x)] = valueOf(row[x]);
      if (AddRowInBinade(values.data(), width_, sum)) {
        count_ += width_;
        sum_ = sum;
        return;
      }
      if (interleaved_) {
        double part[8] = {};
        int x = 0;
        for (; x + 8 <= width_; x += 8)
          for (int j = 0; j < 8; ++j) add(values[static_cast<size_t>(x + j)], part[j]);
        for (; x < width_; ++x) add(values[static_cast<size_t>(x)], part[0]);
        for (const double p : part) sum += p;
      } else {
        for (const float v : values) add(v, sum);
      }
      count_ += width_;
      if (fits) {
        sum_ = sum;
        return;
      }
      longWay_ = true;
    }
    for (int x = 0; x < width_; ++x) sum_ = static_cast<double>(sum_ + static_cast<long double>(valueOf(row[x])));
  }

  double Sum() const { return sum_; }

 private:
  int width_;
  double sum_ = 0;
  int64_t count_ = 0;
  bool interleaved_ = true;
  bool longWay_ = false;
};

template <typename PlaneT, typename ValueOf>
double PlaneSum(const PlaneT& plane, ValueOf valueOf) {
  RunningPlaneSum sum(plane.Width());
  for (int y = 0; y < plane.Height(); ++y) sum.AddRow(plane.Row(y), valueOf);
  return sum.Sum();
}

}  // namespace mondoray
