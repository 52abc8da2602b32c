#include "imagefiles/webp_codec.h"

#include <cstring>

#include "imagefiles/codec_module.h"

namespace mondoray {

namespace {

// A RIFF file whose form type is WEBP.
bool SniffWebp(std::span<const uint8_t> head) {
  return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WEBP", 4) == 0;
}

void ReadWebp(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options) {
  ModuleReader(MONDORAY_WEBP_MODULE, "WebP")(data, bitmap, params, options);
}

}  // namespace

ImageCodec WebpCodec() { return ImageCodec{"WebP", {".webp"}, SniffWebp, ReadWebp, nullptr}; }

}  // namespace mondoray
