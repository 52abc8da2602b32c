// The WebP reader on arbitrary bytes.
#include "fuzz/fuzz_reader.h"
#include "imagefiles/webp_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const mondoray::ImageCodec codec = mondoray::WebpCodec();
  return mondoray::fuzz::RunReader(codec, data, size);
}
