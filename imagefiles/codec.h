#pragma once
// What a codec is: how one file format is recognised, read and written, and the helpers codecs
// share (the table of all of them is format_table.h). Readers work on the file's bytes in memory
// (which also serves the fuzz targets) and throw CodecError with the cause only; the file-level
// functions add the file name.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bitmap.h"
#include "engine/errors.h"
#include "imagefiles/file_info.h"

namespace mondoray {

class CodecError : public Error {
 public:
  using Error::Error;
};

using CodecReader = void (*)(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options);
// Writes the whole file at path, a temporary the caller puts in place: an unnamed file reached as
// /proc/self/fd/N, or a named one where the file system has no unnamed files. The file has the
// colour channels options.channels asks for, where the format can hold them (save_channels.h).
// Returns the colour channels the file holds: 1 (grey) or 3 (colour).
using CodecWriter = int (*)(const std::string& path, const Bitmap& bitmap, const FileInfo& params, const WriteOptions& options);

// Completes the parameters just before a save writes them. Changes only the EXIF fields: the
// save flow refreshes the thumbnail there.
using CompleteParams = std::function<void(FileInfo& params)>;

struct ImageCodec {
  std::string_view name;                     // "PNG", "JPEG", ...
  std::vector<std::string_view> extensions;  // lower case, with the dot
  bool (*sniff)(std::span<const uint8_t> head);
  CodecReader read;   // null when not readable
  CodecWriter write;  // null when not writable
  // A general format whose files may also be this codec's (camera raw built on TIFF): content
  // recognised as that format is read by this codec when the file's extension names it.
  std::string_view container = {};
  // Optional, for formats whose pixel stream does not depend on the EXIF fields: the whole save
  // (through WriteFileAtomically) of write after complete(params), with the pixels encoded on
  // another thread while complete runs on the calling one. complete's exceptions pass unchanged;
  // the others become ImageFileError naming path. Returns what write returns.
  int (*saveCompleting)(const std::string& path, const Bitmap& bitmap, FileInfo& params, const WriteOptions& options,
                        const CompleteParams& complete) = nullptr;
  // The longest side the format holds; 0 when only memory limits it.
  int maxSide = 0;
  // Files carry exifThumbnail as their EXIF thumbnail when hasExif is set.
  bool exifThumbnail = false;
};

// Refuses a picture above the global pixel limit before any pixel memory is taken.
void CheckImageSize(int64_t width, int64_t height);
// Allocate that turns a failure into a CodecError.
void AllocateOrThrow(Bitmap& bitmap, int width, int height, PixelFormat format);

// Writes bytes, or parts one after the other, as the whole file at path (a writer's temporary);
// throws CodecError.
void WriteBytes(const std::string& path, std::initializer_list<std::span<const uint8_t>> parts);
inline void WriteBytes(const std::string& path, std::span<const uint8_t> bytes) { WriteBytes(path, {bytes}); }

// The file's extension with its dot, lower-cased ("" when there is none).
std::string LowerExtension(const std::string& path);

}  // namespace mondoray
