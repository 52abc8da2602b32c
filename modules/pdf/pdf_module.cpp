// The PDF module: the PDF library is needed only by the rare run that writes PDF.
#include "imagefiles/codec_module.h"
#include "modules/pdf/pdf_write.h"

const mondoray::CodecModule* MondorayCodecModule() {
  using namespace mondoray;
  static constexpr CodecModuleEntry codecs[] = {{"PDF", nullptr, WritePdf}};
  static constexpr CodecModule module{MONDORAY_VERSION, codecs};
  return &module;
}
