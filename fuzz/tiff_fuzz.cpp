// The TIFF reader on arbitrary bytes.
#include "fuzz/fuzz_reader.h"
#include "imagefiles/tiff_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const mondoray::ImageCodec codec = mondoray::TiffCodec();
  return mondoray::fuzz::RunReader(codec, data, size);
}
