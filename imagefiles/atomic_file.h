#pragma once

#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_buffer.h"

namespace mondoray {

// Runs write(tempPath) on a fresh temporary file in path's folder and renames it onto path.
// When write throws or the rename fails, the temporary is removed, an existing file at path
// stays as it was, and ImageFileError names path and the cause.
void WriteFileAtomically(const std::string& path, const std::function<void(const std::string& tempPath)>& write);

// Makes SIGINT and SIGTERM remove the temporary files of the saves in progress and end the
// program with 128 + the signal's number (130, 143). For programs to call at start.
void RemoveTemporaryFilesOnSignals();

// The largest file that can hold an image within the global pixel limit, in any format.
uint64_t LargestImageFileSize();

// The whole file, refused with ImageFileError when it cannot be read, is not a regular file, or
// is larger than LargestImageFileSize() (checked before reading and again while reading).
ByteBuffer ReadFileBytes(const std::string& path);
std::vector<uint8_t> ReadWholeFile(const std::string& path);

}  // namespace mondoray
