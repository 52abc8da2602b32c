#pragma once
// How much more memory this process may take, so that an operation can choose between a faster
// route with more buffers and a leaner one by what the machine actually has.

#include <cstdint>
#include <optional>
#include <string_view>

namespace mondoray {

// The least of what the system has available (MemAvailable), what the control groups the process
// runs in still allow (their limit less their use, up to the root) and what its address-space
// limit leaves; within a ScopedMemoryLimit, at most that limit. nullopt where nothing can be read.
std::optional<int64_t> AvailableMemory();

// Limits what AvailableMemory reports on this thread while it lives, as if the machine had no more.
class ScopedMemoryLimit {
 public:
  explicit ScopedMemoryLimit(int64_t bytes);
  ~ScopedMemoryLimit();
  ScopedMemoryLimit(const ScopedMemoryLimit&) = delete;
  ScopedMemoryLimit& operator=(const ScopedMemoryLimit&) = delete;

 private:
  std::optional<int64_t> previous_;
};

// The MemAvailable line of /proc/meminfo's text, in bytes.
std::optional<int64_t> MemInfoAvailable(std::string_view meminfo);
// What a control group still allows from the texts of its limit and its use (memory.max and
// memory.current, or memory.limit_in_bytes and memory.usage_in_bytes); nullopt for no limit
// ("max") or text that is not a number.
std::optional<int64_t> ControlGroupRoom(std::string_view limit, std::string_view used);

}  // namespace mondoray
