#include "modules/metafile/metafile_readers.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <libwmf/gd/gd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/numeric.h"
#include "imagefiles/le_bytes.h"
#include "imagefiles/wmf_codec.h"

namespace mondoray {

namespace {

// The raster device hands its picture over and has no call to release it; its installed header
// describes the structure, so it is freed here as its own destroy function would.
void FreeGdImage(gdImagePtr image) {
  if (!image) return;
  if (image->pixels) {
    for (int y = 0; y < image->sy; ++y) std::free(image->pixels[y]);
    std::free(image->pixels);
  }
  if (image->tpixels) {
    if (image->_tpixels) {
      std::free(image->_tpixels);
    } else {
      for (int y = 0; y < image->sy; ++y) std::free(image->tpixels[y]);
    }
    std::free(image->tpixels);
  }
  std::free(image->polyInts);
  std::free(image->style);
  if (image->clip) {
    std::free(image->clip->list);
    std::free(image->clip);
  }
  std::free(image);
}

struct Api {
  wmfAPI* api = nullptr;
  bool open = false;
  ~Api() {
    if (!api) return;
    void* image = WMF_GD_GetData(api)->gd_image;
    if (open) wmf_mem_close(api);
    wmf_api_destroy(api);
    FreeGdImage(static_cast<gdImagePtr>(image));
  }
};

}  // namespace

void ReadWmf(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions&) {
  if (!SniffWmf(data)) throw CodecError("not a Windows metafile");
  // A placeable file gives its box in units of 1/inch inch, checked before any drawing; others
  // get libwmf's own estimate after the scan below.
  int64_t width = 0, height = 0;
  const uint16_t inch = LE32(data.data()) == kWmfPlaceableKey ? LE16(data.data() + 14) : 0;
  if (inch > 0) {
    const long double boxWidth = std::abs(LE16s(data.data() + 10) - LE16s(data.data() + 6));
    const long double boxHeight = std::abs(LE16s(data.data() + 12) - LE16s(data.data() + 8));
    width = Round(boxWidth / inch * 96);
    height = Round(boxHeight / inch * 96);
    CheckImageSize(width, height);
  }
  // libwmf reads through a non-const pointer.
  std::vector<unsigned char> bytes(data.begin(), data.end());
  // libwmf sizes its record buffer by the header's largest-record field; no record can be
  // larger than the file, so a bigger claim is cut down rather than allocated.
  const size_t header = LE32(data.data()) == kWmfPlaceableKey ? kWmfPlaceableSize : 0;
  if (bytes.size() < header + 18) throw CodecError("the metafile header is truncated");
  const uint32_t maxRecordWords = LE32(&bytes[header + 12]);
  if (maxRecordWords > bytes.size() / 2) PutLE32(&bytes[header + 12], static_cast<uint32_t>(bytes.size() / 2));
  Api wmf;
  wmfAPI_Options options{};
  options.function = wmf_gd_function;
  const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (wmf_api_create(&wmf.api, flags, &options) != wmf_E_None) throw CodecError("cannot start the metafile library");
  wmf_gd_t* device = WMF_GD_GetData(wmf.api);
  device->type = wmf_gd_image;
  if (wmf_mem_open(wmf.api, bytes.data(), static_cast<long>(bytes.size())) != wmf_E_None)
    throw CodecError("corrupt Windows metafile");
  wmf.open = true;
  wmfD_Rect bbox{};
  if (wmf_scan(wmf.api, 0, &bbox) != wmf_E_None) throw CodecError("corrupt Windows metafile");

  if (width == 0) {
    unsigned int w = 0, h = 0;
    if (wmf_display_size(wmf.api, &w, &h, 96, 96) != wmf_E_None) throw CodecError("corrupt Windows metafile");
    width = w;
    height = h;
    CheckImageSize(width, height);
  }
  device->bbox = bbox;
  device->width = static_cast<unsigned int>(width);
  device->height = static_cast<unsigned int>(height);
  if (wmf_play(wmf.api, 0, &bbox) != wmf_E_None) throw CodecError("corrupt Windows metafile");
  const auto* drawn = static_cast<const gdImage*>(device->gd_image);
  const int* pixels = drawn ? wmf_gd_image_pixels(device->gd_image) : nullptr;
  if (!pixels || drawn->sx != width || drawn->sy != height) throw CodecError("the metafile could not be drawn");

  AllocateOrThrow(bitmap, static_cast<int>(width), static_cast<int>(height), PixelFormat::Rgb24);
  for (int y = 0; y < height; ++y) {
    Rgb* dst = bitmap.RGBRow(y);
    const int* src = pixels + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // Colours are 0xAARRGGBB with a 7-bit transparency (127 = clear), laid on white.
      const auto p = static_cast<uint32_t>(src[x]);
      const uint32_t opacity = 127 - std::min<uint32_t>((p >> 24) & 0x7F, 127);
      auto over = [&](uint32_t c) { return static_cast<uint8_t>((c * opacity + 255 * (127 - opacity) + 63) / 127); };
      dst[x] = Rgb{over(p & 0xFF), over((p >> 8) & 0xFF), over((p >> 16) & 0xFF)};
    }
  }
  params.fileType = "WMF";
}

}  // namespace mondoray
