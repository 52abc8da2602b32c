#include "engine/global_settings.h"

#include <thread>

namespace mondoray {

TIEGlobalSettings& IEGlobalSettings() {
  static TIEGlobalSettings settings;
  return settings;
}

int DefaultCoresCount() {
  static const int cores = [] {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
  }();
  return cores;
}

}  // namespace mondoray
