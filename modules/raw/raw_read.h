#pragma once
// The reader of the raw module.

#include <cstdint>
#include <span>

#include "engine/bitmap.h"
#include "imagefiles/io_params.h"

namespace mondoray {

// Through LibRaw.
void ReadRaw(std::span<const uint8_t> data, TIEBitmap& bitmap, TIOParamsVals& params);

}  // namespace mondoray
