/*
 * Defines the filter kernels as functions of distance, each with a support radius beyond which it
 * is zero. BuildContributors samples a kernel for each target position and produces a list of
 * source indices with integer weights scaled to 256. KernelFor maps a filter to one of eight
 * static kernels, or to null when the filter has none. WeightSum totals the weights of one target
 * position.
 */
#include "geometry/resample_kernels.h"

#include <cmath>
#include <numbers>

#include "engine/numeric.h"

namespace mondoray {

namespace {

long double Triangle(long double x) {
  x = std::fabs(x);
  return x < 1 ? 1 - x : 0;
}

long double Hermite(long double x) {
  x = std::fabs(x);
  // Equals 1 at 0 and 0 at 1, with zero slope at both ends.
  return x < 1 ? (2 * x - 3) * x * x + 1 : 0;
}

long double Bell(long double x) {
  x = std::fabs(x);
  if (x < 0.5L) return 0.75L - x * x;
  if (x < 1.5L) {
    const long double t = x - 1.5L;
    return 0.5L * t * t;
  }
  return 0;
}

long double BSpline(long double x) {
  x = std::fabs(x);
  if (x < 1) return 0.5L * x * x * x - x * x + 2.0L / 3.0L;
  if (x < 2) {
    const long double t = 2 - x;
    return t * t * t / 6;
  }
  return 0;
}

long double Sinc(long double x) {
  if (x == 0) return 1;
  const long double t = x * std::numbers::pi_v<long double>;
  return std::sin(t) / t;
}

// A sinc multiplied by a three times wider sinc, and cut to zero from |x| = 3.
long double Lanczos3(long double x) { return std::fabs(x) < 3 ? Sinc(x) * Sinc(x / 3) : 0; }

// B = C = 1/3.
long double Mitchell(long double x) {
  x = std::fabs(x);
  const long double x2 = x * x;
  if (x < 1) return (7 * x2 * x - 12 * x2 + 16.0L / 3.0L) / 6;
  if (x < 2) return (-(7.0L / 3.0L) * x2 * x + 12 * x2 - 20 * x + 32.0L / 3.0L) / 6;
  return 0;
}

// The interval is half-open, so a point exactly midway counts once: 0.5 gives 1 and -0.5 gives 0.
long double Box(long double x) { return x > -0.5L && x <= 0.5L ? 1 : 0; }

long double Linear(long double x) { return x >= -1 && x < 1 ? 1 - std::fabs(x) : 0; }

}  // namespace

const ResampleKernel* KernelFor(ResampleFilter filter) {
  static const ResampleKernel kTriangle{Triangle, 1}, kHermite{Hermite, 1}, kBell{Bell, 1.5L},
      kBSpline{BSpline, 2}, kLanczos3{Lanczos3, 3}, kMitchell{Mitchell, 2}, kBox{Box, 1}, kLinear{Linear, 1};
  switch (filter) {
    case ResampleFilter::Triangle: return &kTriangle;
    case ResampleFilter::Hermite: return &kHermite;
    case ResampleFilter::Bell: return &kBell;
    case ResampleFilter::BSpline: return &kBSpline;
    case ResampleFilter::Lanczos3: return &kLanczos3;
    case ResampleFilter::Mitchell: return &kMitchell;
    // Nearest is served by the box kernel.
    case ResampleFilter::Nearest: return &kBox;
    case ResampleFilter::Linear: return &kLinear;
    default: return nullptr;
  }
}

int ContributorTable::WeightSum(int i) const {
  int sum = 0;
  // begin has targetSize + 1 entries, and the contributors of target i occupy [begin[i],
  // begin[i+1]).
  for (int k = begin[static_cast<size_t>(i)]; k < begin[static_cast<size_t>(i) + 1]; ++k)
    sum += weight[static_cast<size_t>(k)];
  return sum;
}

ContributorTable BuildContributors(int sourceSize, int targetSize, const ResampleKernel& kernel) {
  // Ends are aligned. For source 100 and target 50, scale = 49/99 ≈ 0.495. The triangle radius
  // then widens to about 2.02, and both distance and weight are multiplied by scale, so each sum
  // stays near 256.
  const long double scale = targetSize == 1 || sourceSize == 1
                                ? static_cast<long double>(targetSize) / sourceSize
                                : static_cast<long double>(targetSize - 1) / (sourceSize - 1);
  const bool reducing = scale < 1;
  const long double radius = reducing ? kernel.support / scale : kernel.support;
  const long double stretch = 1 / scale;

  ContributorTable table;
  table.begin.reserve(static_cast<size_t>(targetSize) + 1);
  table.begin.push_back(0);
  for (int i = 0; i < targetSize; ++i) {
    // The position is in source coordinates: with 100 to 50, i = 49 gives 99, the last source
    // pixel.
    const double centre = static_cast<double>(i / scale);
    const auto first = static_cast<int64_t>(std::floor(centre - radius));
    const auto last = static_cast<int64_t>(std::ceil(centre + radius));
    for (int64_t j = first; j <= last; ++j) {
      const long double distance = centre - static_cast<long double>(j);
      const auto weight = static_cast<int32_t>(reducing ? Round(kernel.value(distance / stretch) * 256 / stretch)
                                                        : Round(kernel.value(distance) * 256));
      // Zero weights are dropped, so a target can have fewer entries than its window spans.
      if (weight == 0) continue;
      // Positions outside the source are mirrored: -1 becomes 1, and sourceSize becomes sourceSize
      // - 1. The clamp catches mirrors that pass the far end, for example size 2 with j = -3 gives
      // 3 and then 1.
      int64_t source = j < 0 ? -j : (j >= sourceSize ? 2 * int64_t{sourceSize} - 1 - j : j);
      source = Clamp<int64_t>(source, 0, sourceSize - 1);
      table.index.push_back(static_cast<int>(source));
      table.weight.push_back(weight);
    }
    table.begin.push_back(static_cast<int>(table.index.size()));
  }
  return table;
}

}  // namespace mondoray
