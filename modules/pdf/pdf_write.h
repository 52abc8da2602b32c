#pragma once
// The writer of the PDF module.

#include <string>

#include "engine/bitmap.h"
#include "imagefiles/io_params.h"

namespace mondoray {

// Through libharu.
void WritePdf(const std::string& path, const TIEBitmap& bitmap, const TIOParamsVals& params);

}  // namespace mondoray
