#pragma once
// The interpolation kernels of the kernel filters and the integer contributor tables built from
// them: which source columns (or rows) feed each target column, with weights on the scale
// 256 = 1.0.

#include <cstdint>
#include <vector>

#include "engine/global_settings.h"

namespace mondoray {

struct ResampleKernel {
  long double (*value)(long double x);
  long double support;  // the kernel is 0 at and beyond this distance
};

// The kernel of ResampleFilter::Triangle ... ResampleFilter::Linear; nullptr for every other filter.
const ResampleKernel* KernelFor(ResampleFilter filter);

// Entries begin[i] .. begin[i + 1] - 1 are the pairs of target position i, in increasing order of
// source position; index is already mirrored and clamped into the source.
struct ContributorTable {
  std::vector<int> begin;
  std::vector<int> index;
  std::vector<int32_t> weight;

  int WeightSum(int i) const;
};

// Corner-aligned: the first and last target positions sit on the first and last source
// positions, except when either size is 1.
ContributorTable BuildContributors(int sourceSize, int targetSize, const ResampleKernel& kernel);

}  // namespace mondoray
