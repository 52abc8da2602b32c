#pragma once
// The histograms the main window's "Histogramm" drop-down shows.

#include <array>
#include <cstdint>

#include "engine/bitmap.h"

namespace mondoray {

struct LevelHistogram {
  // Counts of each level 0..255 of the displayed red, green, blue and of the grey level the
  // image library makes of them (the global grey weights, truncated).
  std::array<uint64_t, 256> gray{}, red{}, green{}, blue{};
  uint64_t pixels = 0;
};

// Of every pixel as the view shows it; an empty picture gives empty histograms.
LevelHistogram ComputeHistogram(const Bitmap& image);

}  // namespace mondoray
