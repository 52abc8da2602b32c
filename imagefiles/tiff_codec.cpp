#include "imagefiles/tiff_codec.h"

#include <cstring>

#include "imagefiles/codec_module.h"

namespace mondoray {

namespace {

// Classic and big TIFF, either byte order.
bool SniffTiff(std::span<const uint8_t> head) {
  if (head.size() < 8) return false;
  return std::memcmp(head.data(), "II*\0", 4) == 0 || std::memcmp(head.data(), "MM\0*", 4) == 0 ||
         std::memcmp(head.data(), "II+\0", 4) == 0 || std::memcmp(head.data(), "MM\0+", 4) == 0;
}

void ReadTiff(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& options) {
  ModuleReader(MONDORAY_TIFF_MODULE, "TIFF")(data, bitmap, params, options);
}

int WriteTiff(const std::string& path, const Bitmap& bitmap, const FileInfo& params, const WriteOptions& options) {
  return ModuleWriter(MONDORAY_TIFF_MODULE, "TIFF")(path, bitmap, params, options);
}

}  // namespace

ImageCodec TiffCodec() { return ImageCodec{"TIFF", {".tif", ".tiff"}, SniffTiff, ReadTiff, WriteTiff}; }

}  // namespace mondoray
