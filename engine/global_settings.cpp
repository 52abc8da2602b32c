#include "engine/global_settings.h"

#include <charconv>
#include <cstdlib>
#include <thread>

namespace mondoray {

namespace {

// MONDORAY_MAX_MEGAPIXELS raises (or lowers) the pixel limit; an unusable value is left to the
// programs to refuse (the command line does) and changes nothing here.
void ReadEnvironment(GlobalSettings& settings) {
  const char* text = std::getenv("MONDORAY_MAX_MEGAPIXELS");
  if (!text) return;
  if (const std::optional<int64_t> megapixels = ParseMaxMegapixels(text)) settings.maxPixels = *megapixels * 1'000'000;
}

}  // namespace

GlobalSettings& Settings() {
  static GlobalSettings settings = [] {
    GlobalSettings s;
    ReadEnvironment(s);
    return s;
  }();
  return settings;
}

std::optional<int64_t> ParseMaxMegapixels(std::string_view text) {
  int64_t megapixels = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), megapixels);
  if (ec != std::errc() || end != text.data() + text.size() || megapixels < 1 || megapixels > 1'000'000)
    return std::nullopt;
  return megapixels;
}

int DefaultCoresCount() {
  static const int cores = [] {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
  }();
  return cores;
}

}  // namespace mondoray
