#pragma once
// The reader of the WebP module.

#include <cstdint>
#include <span>

#include "engine/bitmap.h"
#include "imagefiles/io_params.h"

namespace mondoray {

// Through libwebp and its demuxer.
void ReadWebp(std::span<const uint8_t> data, TIEBitmap& bitmap, TIOParamsVals& params);

}  // namespace mondoray
