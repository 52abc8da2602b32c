// The TIFF module: libtiff brings in a codec library for every compression it knows.
#include "imagefiles/codec_module.h"
#include "modules/tiff/tiff_session.h"

const mondoray::CodecModule* MondorayCodecModule() {
  using namespace mondoray;
  static constexpr CodecModuleEntry codecs[] = {{"TIFF", ReadTiff, WriteTiff}};
  static constexpr CodecModule module{MONDORAY_VERSION, codecs};
  return &module;
}
