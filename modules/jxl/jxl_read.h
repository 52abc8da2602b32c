#pragma once
// The reader of the JPEG XL module.

#include <cstdint>
#include <span>

#include "engine/bitmap.h"
#include "imagefiles/io_params.h"

namespace mondoray {

// Through libjxl, on as many threads as the caller may use.
void ReadJxl(std::span<const uint8_t> data, TIEBitmap& bitmap, TIOParamsVals& params);

}  // namespace mondoray
