#pragma once
// Memory for image-sized buffers. Buffers from a megabyte up are placed on large pages where
// the system offers them: they are written in full right after allocation, and on large pages
// that costs a fraction of the page faults and address translations.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mondoray {

struct LargeBufferFree {
  void operator()(void* p) const;
};
template <typename T>
using LargeBuffer = std::unique_ptr<T[], LargeBufferFree>;

// Uninitialised; throws std::bad_alloc.
void* AllocateLargeBytes(size_t bytes);

template <typename T>
LargeBuffer<T> AllocateLarge(size_t count) {
  return LargeBuffer<T>(static_cast<T*>(AllocateLargeBytes(count * sizeof(T))));
}

}  // namespace mondoray
