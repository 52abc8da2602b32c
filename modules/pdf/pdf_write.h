#pragma once
// The writer of the PDF module.

#include <string>

#include "engine/bitmap.h"
#include "imagefiles/file_info.h"

namespace mondoray {

// Through libharu.
int WritePdf(const std::string& path, const Bitmap& bitmap, const FileInfo& params, const WriteOptions& options);

}  // namespace mondoray
