#pragma once
// The reader of the HEIF module.

#include <cstdint>
#include <span>

#include "engine/bitmap.h"
#include "imagefiles/io_params.h"

namespace mondoray {

// HEIF and AVIF through libheif; FileType says which by the file's brands.
void ReadHeif(std::span<const uint8_t> data, TIEBitmap& bitmap, TIOParamsVals& params);

}  // namespace mondoray
