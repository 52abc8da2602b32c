#pragma once
// Event handlers Qt calls directly (paint, mouse, keys) must not let an exception cross its event
// loop; unlike a command, there is nobody to tell mid-paint, so the event is dropped.

namespace mondoray {

template <typename F>
void Guarded(F&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    // An allocation failure while painting or tracking the mouse: the next event tries again.
  }
}

}  // namespace mondoray
