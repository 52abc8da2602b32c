#include "imagefiles/raw_codec.h"

#include <cstring>

#include "imagefiles/codec_module.h"

namespace mondoray {

namespace {

bool StartsWith(std::span<const uint8_t> head, size_t at, std::string_view text) {
  return head.size() >= at + text.size() && std::memcmp(head.data() + at, text.data(), text.size()) == 0;
}

// Raw formats with a signature of their own. Raw files that are plain TIFF inside (NEF, PEF,
// DCR, SRF, SR2) are recognised by their extension instead, through the TIFF container rule.
bool SniffRaw(std::span<const uint8_t> head) {
  using namespace std::string_view_literals;
  return (StartsWith(head, 0, "II*\0"sv) && StartsWith(head, 8, "CR\x02"sv)) ||  // CR2
         (StartsWith(head, 0, "II"sv) && StartsWith(head, 6, "HEAPCCDR"sv)) ||   // CRW
         StartsWith(head, 0, "FUJIFILMCCD-RAW"sv) || StartsWith(head, 0, "\0MRM"sv) ||
         StartsWith(head, 0, "FOVb"sv) || StartsWith(head, 0, "IIRO"sv) || StartsWith(head, 0, "IIRS"sv) ||
         StartsWith(head, 0, "MMOR"sv);
}

void ReadRaw(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options) {
  ModuleReader(MONDORAY_RAW_MODULE, "RAW")(data, bitmap, params, options);
}

}  // namespace

ImageCodec RawCodec() {
  return ImageCodec{"RAW",
                    {".crw", ".cr2", ".nef", ".raw", ".pef", ".raf", ".x3f", ".bay", ".orf", ".srf", ".mrw", ".dcr",
                     ".sr2"},
                    SniffRaw,
                    ReadRaw,
                    nullptr,
                    "TIFF"};
}

}  // namespace mondoray
