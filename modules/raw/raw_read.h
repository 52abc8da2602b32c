#pragma once
// The reader of the raw module.

#include <cstdint>
#include <span>

#include "engine/bitmap.h"
#include "imagefiles/file_info.h"

namespace mondoray {

// Through LibRaw.
void ReadRaw(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options);

}  // namespace mondoray
