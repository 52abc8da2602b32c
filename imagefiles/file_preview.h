#pragma once
// What a file dialog shows of a file before it is opened: a small picture, the picture's size
// and its format. A camera JPEG gives its EXIF thumbnail and the size from its header, without
// decoding the photo, so that walking through a folder of photos stays fluid.

#include <functional>
#include <string>

#include "engine/bitmap.h"

namespace mondoray {

struct FilePreview {
  Bitmap picture;          // at most maxSide pixels on its longer side
  int width = 0, height = 0;  // the file's picture, upright
  std::string format;         // "JPEG", "PNG", ...
};

// Throws ImageFileError for a file that cannot be read. wholeDecode, when set, is told each time
// the whole picture has to be decoded (a file without a usable thumbnail).
FilePreview ReadFilePreview(const std::string& path, int maxSide, const std::function<void()>& wholeDecode = {});

}  // namespace mondoray
