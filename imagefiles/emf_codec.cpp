/*
 * Recognises enhanced metafiles by their header and passes decoding to the metafile module's
 * reader. EmfCodec bundles the name, extension, sniffer and reader into one ImageCodec.
 */
#include "imagefiles/emf_codec.h"

#include "imagefiles/codec_module.h"
#include "imagefiles/le_bytes.h"

namespace mondoray {

bool SniffEmf(std::span<const uint8_t> head) {
  constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
  // The size check comes first, so the 32-bit little-endian reads at offsets 0 and 40 stay inside
  // head.
  return head.size() >= kEmfHeaderSize && LE32(head.data()) == 1 && LE32(head.data() + 40) == kSignature;
}

namespace {

void ReadEmf(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options) {
  ModuleReader(MONDORAY_METAFILE_MODULE, "EMF")(data, bitmap, params, options);
}

}  // namespace

ImageCodec EmfCodec() { return ImageCodec{"EMF", {".emf"}, SniffEmf, ReadEmf, nullptr}; }

}  // namespace mondoray
