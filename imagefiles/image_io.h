#pragma once
// Loading and saving whole files: the format is recognised from the content (falling back to
// the extension) when loading and chosen by the extension when saving.

#include <cstdint>
#include <span>
#include <string>

#include "engine/bitmap.h"
#include "imagefiles/codec.h"
#include "imagefiles/file_info.h"

namespace mondoray {

// Throws ImageFileError naming the file and the cause; the bitmap is then left empty.
void LoadFromFileAuto(const std::string& path, Bitmap& bitmap, FileInfo& params, const ReadOptions& options = {});
// The same on bytes already in memory; name is only used in messages and as the extension hint.
void LoadFromMemory(std::span<const uint8_t> data, const std::string& name, Bitmap& bitmap, FileInfo& params,
                    const ReadOptions& options = {});

// Writes through WriteFileAtomically; never leaves a partial file behind. Returns the colour
// channels of the file, 1 (grey) or 3 (colour): options.channels chooses them where the format
// can hold either (JPEG, PNG, TIFF, PDF; a BMP honours only Channels::Rgb).
int SaveToFile(const std::string& path, const Bitmap& bitmap, const FileInfo& params, const WriteOptions& options);
// The same after complete(params), which the formats that can (JPEG) run while they encode the
// pixels on another thread. complete's exceptions pass unchanged.
int SaveToFile(const std::string& path, const Bitmap& bitmap, FileInfo& params, const WriteOptions& options,
               const CompleteParams& complete);

bool CanSaveExtension(const std::string& path);

// Whether a file saved as path with params carries params.exifThumbnail as its EXIF thumbnail.
bool SaveCarriesExifThumbnail(const std::string& path, const FileInfo& params);

// Why the format of path's extension cannot hold a picture of width x height (a side longer
// than the format allows), or "" when it can. The saves check it before encoding.
std::string SaveSizeProblem(const std::string& path, int width, int height);

}  // namespace mondoray
