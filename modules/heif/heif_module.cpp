// The HEIF module: libheif with its HEVC and AV1 decoders.
#include "imagefiles/codec_module.h"
#include "modules/heif/heif_read.h"

const mondoray::CodecModule* MondorayCodecModule() {
  using namespace mondoray;
  // One reader for both: it tells them apart by the file's brands.
  static constexpr CodecModuleEntry codecs[] = {{"HEIF", ReadHeif, nullptr}, {"AVIF", ReadHeif, nullptr}};
  static constexpr CodecModule module{MONDORAY_VERSION, codecs};
  return &module;
}
