// The raw module: camera raw files, whose developer brings in colour management and OpenMP.
#include "imagefiles/codec_module.h"
#include "modules/raw/raw_read.h"

const mondoray::CodecModule* MondorayCodecModule() {
  using namespace mondoray;
  static constexpr CodecModuleEntry codecs[] = {{"RAW", ReadRaw, nullptr}};
  static constexpr CodecModule module{MONDORAY_VERSION, codecs};
  return &module;
}
