#include "engine/global_settings.h"

#include <cstdlib>
#include <thread>

namespace mondoray {

namespace {

// MONDORAY_MAX_MEGAPIXELS raises (or lowers) the pixel limit for programs without options of
// their own; an unusable value is ignored.
void ReadEnvironment(TIEGlobalSettings& settings) {
  const char* text = std::getenv("MONDORAY_MAX_MEGAPIXELS");
  if (!text || !*text) return;
  char* end = nullptr;
  const long long megapixels = std::strtoll(text, &end, 10);
  if (*end == '\0' && megapixels >= 1 && megapixels <= 1'000'000) settings.MaxPixels = megapixels * 1'000'000;
}

}  // namespace

TIEGlobalSettings& IEGlobalSettings() {
  static TIEGlobalSettings settings = [] {
    TIEGlobalSettings s;
    ReadEnvironment(s);
    return s;
  }();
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
