#pragma once
// The reader of the HEIF module.

#include <cstdint>
#include <span>

#include "engine/bitmap.h"
#include "imagefiles/file_info.h"

namespace mondoray {

// HEIF and AVIF through libheif; fileType says which by the file's brands.
void ReadHeif(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options);

}  // namespace mondoray
