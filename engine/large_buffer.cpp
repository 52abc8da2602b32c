#include "engine/large_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace mondoray {

namespace {
constexpr size_t kLargePage = size_t{2} << 20;
}

void* AllocateLargeBytes(size_t bytes) {
  void* p = nullptr;
  if (bytes >= kLargePage) {
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    p = std::aligned_alloc(kLargePage, rounded);
    if (p) madvise(p, rounded, MADV_HUGEPAGE);
  } else {
    p = std::malloc(bytes ? bytes : 1);
  }
  if (!p) throw std::bad_alloc();
  return p;
}

void LargeBufferFree::operator()(void* p) const { std::free(p); }

}  // namespace mondoray
