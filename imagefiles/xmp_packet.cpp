/*
 * Brings an XMP packet in line with a saved picture: orientation 1, the new pixel size, and no ICC
 * profile tag once the colours were converted. Decoding, editing and encoding run under one mutex
 * shared by all callers, and any parse or encode failure or exception returns the input packet.
 */
#include "imagefiles/xmp_packet.h"

#include <exiv2/error.hpp>
#include <exiv2/xmp_exiv2.hpp>

#include <mutex>

namespace mondoray {

namespace {

// Exiv2's XMP toolkit is not safe on several threads at once (batch jobs save in parallel).
std::mutex& XmpMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::string SavedXmpPacket(const std::string& packet, int width, int height, bool profileConverted) {
  if (packet.empty()) return packet;
  std::lock_guard lock(XmpMutex());
  Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  try {
    Exiv2::XmpData data;
    if (Exiv2::XmpParser::decode(data, packet) != 0) return packet;
    bool changed = false;
    auto set = [&](const char* key, long value) {
      auto found = data.findKey(Exiv2::XmpKey(key));
      // Only tags the packet already has are touched, and one holding exactly that single value is
      // left, so a packet that already matches comes back byte for byte.
      if (found == data.end() || (found->count() == 1 && found->toLong() == value)) return;
      data[key] = std::to_string(value);
      changed = true;
    };
    set("Xmp.tiff.Orientation", 1);
    set("Xmp.exif.PixelXDimension", width);
    set("Xmp.exif.PixelYDimension", height);
    set("Xmp.tiff.ImageWidth", width);
    set("Xmp.tiff.ImageLength", height);
    if (profileConverted) {
      auto found = data.findKey(Exiv2::XmpKey("Xmp.photoshop.ICCProfile"));
      if (found != data.end()) {
        data.erase(found);
        changed = true;
      }
    }
    if (!changed) return packet;
    std::string out;
    if (Exiv2::XmpParser::encode(out, data, Exiv2::XmpParser::useCompactFormat) != 0)
      return packet;
    return out;
  } catch (const std::exception&) {
    return packet;
  }
}

}  // namespace mondoray
