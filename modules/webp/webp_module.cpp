// The WebP module: libwebp and its demuxer.
#include "imagefiles/codec_module.h"
#include "modules/webp/webp_read.h"

const mondoray::CodecModule* MondorayCodecModule() {
  using namespace mondoray;
  static constexpr CodecModuleEntry codecs[] = {{"WebP", ReadWebp, nullptr}};
  static constexpr CodecModule module{MONDORAY_VERSION, codecs};
  return &module;
}
