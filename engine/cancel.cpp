/*
 * Keeps one cancel flag pointer per thread; each CancelScope saves and restores the previous
 * pointer, so nested scopes unwind to the outer flag.
 */
#include "engine/cancel.h"

namespace mondoray {

namespace {
thread_local const CancelFlag* current = nullptr;
}

CancelScope::CancelScope(const CancelFlag* flag) : previous_(current) { current = flag; }

CancelScope::~CancelScope() { current = previous_; }

const CancelFlag* CurrentCancelFlag() { return current; }

void ThrowIfCancelled() {
  if (current && current->Requested()) throw OperationCancelled();
}

}  // namespace mondoray
