/*
 * Tells HEIF and AVIF files apart by the brands in their ftyp box, and hands decoding to the HEIF
 * module through ModuleReader with the format name. Both sniffers rely on the single BrandsOf
 * result, so a file is claimed by at most one of the two codecs.
 */
#include "imagefiles/heif_codec.h"

#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <string_view>

#include "imagefiles/codec_module.h"

namespace mondoray {

namespace {

bool SniffHeif(std::span<const uint8_t> head) {
  const HeifBrands brands = BrandsOf(head);
  return brands == HeifBrands::Hevc || brands == HeifBrands::OtherHeif;
}

bool SniffAvif(std::span<const uint8_t> head) { return BrandsOf(head) == HeifBrands::Avif; }

void ReadHeif(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options) {
  ModuleReader(MONDORAY_HEIF_MODULE, "HEIF")(data, bitmap, params, options);
}

void ReadAvif(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options) {
  ModuleReader(MONDORAY_HEIF_MODULE, "AVIF")(data, bitmap, params, options);
}

}  // namespace

HeifBrands BrandsOf(std::span<const uint8_t> head) {
  // Reading a brand needs 16 bytes: box size, "ftyp", major brand and minor version. A box size
  // larger than head only reaches the brands that head holds.
  if (head.size() < 16 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return HeifBrands::None;
  const uint32_t boxSize = static_cast<uint32_t>(head[0]) << 24 | static_cast<uint32_t>(head[1]) << 16 |
                           static_cast<uint32_t>(head[2]) << 8 | head[3];
  if (boxSize < 16) return HeifBrands::None;
  const size_t end = std::min<size_t>(boxSize, head.size());
  // Checks offsets 8, 16, 20 and so on below end, skipping the minor version at 12. A 24-byte box
  // gives the major brand and two compatible brands.
  auto listed = [&](std::initializer_list<std::string_view> brands) {
    // The major brand, then the compatible brands after the minor version.
    for (size_t at = 8; at + 4 <= end; at = at == 8 ? 16 : at + 4) {
      const std::string_view brand(reinterpret_cast<const char*>(head.data() + at), 4);
      if (std::find(brands.begin(), brands.end(), brand) != brands.end()) return true;
    }
    return false;
  };
  if (listed({"avif", "avis"})) return HeifBrands::Avif;
  // This runs only after the AVIF check, so a file listing both avif and heic counts as AVIF.
  if (listed({"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"})) return HeifBrands::Hevc;
  if (listed({"mif1", "msf1"})) return HeifBrands::OtherHeif;
  return HeifBrands::None;
}

ImageCodec HeifCodec() { return ImageCodec{"HEIF", {".heic", ".heif"}, SniffHeif, ReadHeif, nullptr}; }

ImageCodec AvifCodec() { return ImageCodec{"AVIF", {".avif"}, SniffAvif, ReadAvif, nullptr}; }

}  // namespace mondoray
