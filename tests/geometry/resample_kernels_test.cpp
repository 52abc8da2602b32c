#include "geometry/resample_kernels.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace mondoray {
namespace {

using Pairs = std::vector<std::pair<int, int>>;  // (source index, weight)

Pairs Column(const ContributorTable& table, int i) {
  Pairs pairs;
  for (int k = table.begin[i]; k < table.begin[i + 1]; ++k) pairs.emplace_back(table.index[k], table.weight[k]);
  return pairs;
}

TEST(ResampleKernels, WeightsWorkedOutByHand) {
  struct Case {
    const char* what;
    ResampleFilter filter;
    int sourceSize, targetSize, column;
    Pairs expected;
  };
  const std::vector<Case> cases = {
      // Reducing 5 -> 3: scale 2/4, kernel stretched by 2, weights 128 * (1 - |d| / 2); the left
      // neighbour at -1 is mirrored to 1, the right one at 5 to 4.
      {"triangle reduce, left edge", ResampleFilter::Triangle, 5, 3, 0, {{1, 64}, {0, 128}, {1, 64}}},
      {"triangle reduce, middle", ResampleFilter::Triangle, 5, 3, 1, {{1, 64}, {2, 128}, {3, 64}}},
      {"triangle reduce, right edge", ResampleFilter::Triangle, 5, 3, 2, {{3, 64}, {4, 128}, {4, 64}}},
      // Enlarging 2 -> 5 (scale 4): column 1 sits at 0.25, Hermite(0.25) = 0.84375, Hermite(0.75) = 0.15625.
      {"hermite enlarge", ResampleFilter::Hermite, 2, 5, 1, {{0, 216}, {1, 40}}},
      // Enlarging 4 -> 7 (scale 2): column 1 sits at 0.5; Lanczos3 at 2.5, 1.5, 0.5 is
      // 0.0243, -0.1351, 0.6079; -2 and -1 are mirrored to 2 and 1.
      {"lanczos3 enlarge", ResampleFilter::Lanczos3, 4, 7, 1, {{2, 6}, {1, -35}, {0, 156}, {1, 156}, {2, -35}, {3, 6}}},
      // Corner alignment: the last target column lies exactly on the last source column.
      {"triangle last column", ResampleFilter::Triangle, 4, 7, 6, {{3, 256}}},
      // Bell reaches 1.5: 0.125 at distance 1 both sides of column 0, mirrored to 1.
      {"bell on a sample", ResampleFilter::Bell, 4, 7, 0, {{1, 32}, {0, 192}, {1, 32}}},
      // A target size of 1 scales by 1/4 without corner alignment: centre 0, stretch 4.
      {"size 1 is not corner-aligned", ResampleFilter::Triangle, 4, 1, 0, {{3, 16}, {2, 32}, {1, 48}, {0, 64}, {1, 48}, {2, 32}, {3, 16}}},
  };
  for (const Case& c : cases) {
    const ContributorTable table = BuildContributors(c.sourceSize, c.targetSize, *KernelFor(c.filter));
    EXPECT_EQ(Column(table, c.column), c.expected) << c.what;
  }
}

TEST(ResampleKernels, OnlyKernelFiltersHaveAKernel) {
  for (int f = 0; f < kResampleFilterCount; ++f) {
    const bool kernel = f >= static_cast<int>(ResampleFilter::Triangle) && f <= static_cast<int>(ResampleFilter::Linear);
    EXPECT_EQ(KernelFor(static_cast<ResampleFilter>(f)) != nullptr, kernel) << f;
  }
}

}  // namespace
}  // namespace mondoray
