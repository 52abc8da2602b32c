#pragma once
// The reader of the JPEG XL module.

#include <cstdint>
#include <span>

#include "engine/bitmap.h"
#include "imagefiles/file_info.h"

namespace mondoray {

// Through libjxl, on as many threads as the caller may use.
void ReadJxl(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options);

}  // namespace mondoray
