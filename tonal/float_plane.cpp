#include "tonal/float_plane.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace mondoray {

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
}

// Planes are written once right after allocation; on large pages that costs a fraction of the
// page faults.
FloatPlane::FloatPlane(int width, int height) : width_(width), height_(height) {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(float);
  if (bytes >= kHugePage) {
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    values_.reset(static_cast<float*>(std::aligned_alloc(kHugePage, rounded)));
    if (values_) madvise(values_.get(), rounded, MADV_HUGEPAGE);
  } else {
    values_.reset(static_cast<float*>(std::malloc(bytes ? bytes : 1)));
  }
  if (!values_) throw std::bad_alloc();
}

void FloatPlane::Free::operator()(float* p) const { std::free(p); }

}  // namespace mondoray
