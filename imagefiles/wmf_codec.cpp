#include "imagefiles/wmf_codec.h"

#include "imagefiles/codec_module.h"
#include "imagefiles/le_bytes.h"

namespace mondoray {

bool SniffWmf(std::span<const uint8_t> head) {
  if (head.size() >= kWmfPlaceableSize && LE32(head.data()) == kWmfPlaceableKey) return true;
  // A bare metafile header: memory or disk type, 9 words long, version 1 or 3.
  return head.size() >= 18 && (LE16(head.data()) == 1 || LE16(head.data()) == 2) && LE16(head.data() + 2) == 9 &&
         (LE16(head.data() + 4) == 0x0100 || LE16(head.data() + 4) == 0x0300);
}

namespace {

void ReadWmf(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options) {
  ModuleReader(MONDORAY_METAFILE_MODULE, "WMF")(data, bitmap, params, options);
}

}  // namespace

ImageCodec WmfCodec() { return ImageCodec{"WMF", {".wmf"}, SniffWmf, ReadWmf, nullptr}; }

}  // namespace mondoray
