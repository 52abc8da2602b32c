/*
 * Registers a read-only JPEG XL codec: SniffJxl recognises the bare codestream or the container by
 * their first bytes, and ReadJxl hands the whole buffer to the JPEG XL module's reader.
 */
#include "imagefiles/jxl_codec.h"

#include <cstring>

#include "imagefiles/codec_module.h"

namespace mondoray {

namespace {

// The bare codestream or the container's signature box.
bool SniffJxl(std::span<const uint8_t> head) {
  static constexpr uint8_t kContainer[12] = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  // A head of only 2 to 11 bytes can still match the bare codestream, but never the container.
  return (head.size() >= 2 && head[0] == 0xFF && head[1] == 0x0A) ||
         (head.size() >= 12 && std::memcmp(head.data(), kContainer, 12) == 0);
}

void ReadJxl(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options) {
  ModuleReader(MONDORAY_JXL_MODULE, "JPEG XL")(data, bitmap, params, options);
}

}  // namespace

ImageCodec JxlCodec() { return ImageCodec{"JPEG XL", {".jxl"}, SniffJxl, ReadJxl, nullptr}; }

}  // namespace mondoray
