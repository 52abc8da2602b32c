#pragma once
// The readers of the metafile module.

#include <cstdint>
#include <span>

#include "engine/bitmap.h"
#include "imagefiles/file_info.h"

namespace mondoray {

// Through libwmf's raster device.
void ReadWmf(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options);
// Converted to SVG by libemf2svg and rendered by librsvg.
void ReadEmf(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options);

}  // namespace mondoray
