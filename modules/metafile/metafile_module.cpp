// The metafile module: WMF and EMF, whose libraries bring in a whole graphics stack.
#include "imagefiles/codec_module.h"
#include "modules/metafile/metafile_readers.h"

const mondoray::CodecModule* MondorayCodecModule() {
  using namespace mondoray;
  static constexpr CodecModuleEntry codecs[] = {{"WMF", ReadWmf, nullptr}, {"EMF", ReadEmf, nullptr}};
  static constexpr CodecModule module{MONDORAY_VERSION, codecs};
  return &module;
}
