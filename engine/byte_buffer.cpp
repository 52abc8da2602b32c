/*
 * Reserve at least doubles the capacity and copies only the Size() bytes written so far into the
 * new buffer.
 */
#include "engine/byte_buffer.h"

#include <algorithm>
#include <cstring>

namespace mondoray {

void ByteBuffer::Reserve(size_t more) {
  if (capacity_ - size_ >= more) return;
  // Capacity 100 with size 90 and 50 more grows to max(200, 140) = 200.
  const size_t capacity = std::max(2 * capacity_, size_ + more);
  LargeBuffer<uint8_t> grown = AllocateLarge<uint8_t>(capacity);
  if (size_) std::memcpy(grown.get(), bytes_.get(), size_);
  bytes_ = std::move(grown);
  capacity_ = capacity;
}

}  // namespace mondoray
