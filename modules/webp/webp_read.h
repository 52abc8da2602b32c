#pragma once
// The reader of the WebP module.

#include <cstdint>
#include <span>

#include "engine/bitmap.h"
#include "imagefiles/file_info.h"

namespace mondoray {

// Through libwebp and its demuxer.
void ReadWebp(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options);

}  // namespace mondoray
