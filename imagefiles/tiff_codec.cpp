#include "imagefiles/tiff_codec.h"

#include <cstring>

#include "imagefiles/tiff_session.h"

namespace mondoray {

namespace {

// Classic and big TIFF, either byte order.
bool SniffTiff(std::span<const uint8_t> head) {
  if (head.size() < 8) return false;
  return std::memcmp(head.data(), "II*\0", 4) == 0 || std::memcmp(head.data(), "MM\0*", 4) == 0 ||
         std::memcmp(head.data(), "II+\0", 4) == 0 || std::memcmp(head.data(), "MM\0+", 4) == 0;
}

}  // namespace

ImageCodec TiffCodec() { return ImageCodec{"TIFF", {".tif", ".tiff"}, SniffTiff, ReadTiff, WriteTiff}; }

}  // namespace mondoray
