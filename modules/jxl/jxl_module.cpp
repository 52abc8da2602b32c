// The JPEG XL module: libjxl and its thread runner.
#include "imagefiles/codec_module.h"
#include "modules/jxl/jxl_read.h"

const mondoray::CodecModule* MondorayCodecModule() {
  using namespace mondoray;
  static constexpr CodecModuleEntry codecs[] = {{"JPEG XL", ReadJxl, nullptr}};
  static constexpr CodecModule module{MONDORAY_VERSION, codecs};
  return &module;
}
