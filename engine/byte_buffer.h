#pragma once
// Bytes that grow at their end, held as a large buffer: uninitialised until written, so a file of
// several megabytes costs a few large-page faults instead of one fault for every small page.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/large_buffer.h"

namespace mondoray {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  explicit ByteBuffer(size_t capacity) { Reserve(capacity); }

  uint8_t* Data() { return bytes_.get(); }
  size_t Size() const { return size_; }
  size_t Capacity() const { return capacity_; }
  std::span<const uint8_t> Bytes() const { return {bytes_.get(), size_}; }

  // Room for at least `more` bytes after Size(); the bytes may move. Throws std::bad_alloc.
  void Reserve(size_t more);
  // Up to Capacity(); new bytes are whatever was written to them.
  void SetSize(size_t size) { size_ = size; }

 private:
  LargeBuffer<uint8_t> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace mondoray
