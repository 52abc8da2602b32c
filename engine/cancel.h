#pragma once
// Stopping long work at the user's request. The caller raises a CancelFlag (the window on Esc);
// the work on the thread the flag is attached to notices it at its next progress report or row
// band and throws OperationCancelled, and the flow that started it puts everything back.

#include <atomic>

#include "engine/errors.h"

namespace mondoray {

class OperationCancelled : public Error {
 public:
  OperationCancelled() : Error("the work was cancelled") {}
};

class CancelFlag {
 public:
  void Request() { requested_.store(true, std::memory_order_relaxed); }
  void Clear() { requested_.store(false, std::memory_order_relaxed); }
  bool Requested() const { return requested_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> requested_{false};
};

// Attaches flag to the current thread for the scope's lifetime (a worker thread attaches the
// flag of the thread that started it); scopes nest.
class CancelScope {
 public:
  explicit CancelScope(const CancelFlag* flag);
  ~CancelScope();
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;

 private:
  const CancelFlag* previous_;
};

// The flag attached to the current thread, or nullptr.
const CancelFlag* CurrentCancelFlag();

// Throws OperationCancelled when the current thread's flag is raised.
void ThrowIfCancelled();

// Rows a writer or a loop without progress reports handles between two checks: short enough to
// stop within a fraction of a second on the largest picture.
inline constexpr int kCancelRows = 64;

}  // namespace mondoray
