// The HEIF and AVIF reader on arbitrary bytes.
#include "fuzz/fuzz_reader.h"
#include "imagefiles/heif_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const mondoray::ImageCodec codec = mondoray::HeifCodec();
  return mondoray::fuzz::RunReader(codec, data, size);
}
