/*
 * Helpers shared by the codecs. Sizes are checked against the global pixel limit before
 * allocation, and a failed allocation becomes a CodecError. Byte spans are written to a file with
 * each failure reported, and the lower-cased extension is extracted.
 */
#include "imagefiles/codec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/global_settings.h"
#include "engine/text.h"

namespace mondoray {

void CheckImageSize(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) throw CodecError("the image has no pixels (" + std::to_string(width) + " x " +
                                                   std::to_string(height) + ")");
  const int64_t limit = Settings().maxPixels;
  // The per-side cap of 1e9 bounds width * height at 1e18, so the product cannot overflow int64
  // before it is compared with the limit.
  if (width > 1'000'000'000 || height > 1'000'000'000 || width * height > limit) {
    char message[200];
    std::snprintf(message, sizeof message,
                  "the image is %lld x %lld pixels (%.1f megapixels), above the limit of %.1f megapixels",
                  static_cast<long long>(width), static_cast<long long>(height),
                  static_cast<double>(width) * static_cast<double>(height) / 1e6, static_cast<double>(limit) / 1e6);
    throw CodecError(message);
  }
}

void AllocateOrThrow(Bitmap& bitmap, int width, int height, PixelFormat format) {
  // Checked first so an oversized request never reaches Allocate.
  CheckImageSize(width, height);
  if (!bitmap.Allocate(width, height, format))
    throw CodecError("not enough memory for an image of " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels");
}

void WriteBytes(const std::string& path, std::initializer_list<std::span<const uint8_t>> parts) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw CodecError(std::string("cannot create the file (") + std::strerror(errno) + ")");
  // all_of stops at the first short write.
  const bool written = std::all_of(parts.begin(), parts.end(), [&](std::span<const uint8_t> bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  });
  if (!written || std::fflush(file) != 0) {
    // errno is saved because fclose may overwrite it.
    const int error = errno;
    std::fclose(file);
    throw CodecError(std::string("writing the file failed (") + std::strerror(error) + ")");
  }
  // Buffered data can still fail at close, so fclose's result counts as a write error.
  if (std::fclose(file) != 0) throw CodecError(std::string("writing the file failed (") + std::strerror(errno) + ")");
}

std::string LowerExtension(const std::string& path) {
  return ToLowerAscii(std::filesystem::path(path).extension().string());
}

}  // namespace mondoray
