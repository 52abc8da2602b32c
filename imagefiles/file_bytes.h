#pragma once
// Reading a whole file into memory, refusing what cannot be an image file before reading it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_buffer.h"

namespace mondoray {

// The largest file that can hold an image within the global pixel limit, in any format.
uint64_t LargestImageFileSize();

// The whole file, refused with ImageFileError when it cannot be read, is not a regular file, or
// is larger than LargestImageFileSize() (checked before reading and again while reading).
ByteBuffer ReadFileBytes(const std::string& path);
std::vector<uint8_t> ReadWholeFile(const std::string& path);

}  // namespace mondoray
