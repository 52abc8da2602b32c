#include "modules/raw/raw_read.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/global_settings.h"
#include "imagefiles/codec.h"

namespace mondoray {

namespace {

// LibRaw reports damaged data and failed allocations on stderr unless told otherwise. Data
// that runs out makes its calls fail; other damage is reported once, at the byte where the
// decoder found it, and decoding goes on: that becomes the load warning.
struct DataErrors {
  bool ended = false;
  int64_t damagedAt = -1;
};
void OnDataError(void* data, const char*, const int offset) {
  auto* errors = static_cast<DataErrors*>(data);
  if (offset < 0) errors->ended = true;
  else errors->damagedAt = offset;
}
void IgnoreMemoryError(void*, const char*, const char*) {}

struct ImageFree {
  void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

[[noreturn]] void Fail(const char* step, int code) {
  throw CodecError(std::string(step) + " (" + libraw_strerror(code) + ")");
}

}  // namespace

void ReadRaw(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions& readOptions) {
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  DataErrors dataErrors;
  raw->set_dataerror_handler(OnDataError, &dataErrors);
  raw->set_memerror_handler(IgnoreMemoryError, nullptr);
  libraw_output_params_t& options = raw->imgdata.params;
  options.use_camera_wb = readOptions.rawCameraWhiteBalance ? 1 : 0;
  options.no_auto_bright = readOptions.rawAutoBrightness ? 0 : 1;
  options.output_bps = 8;
  // Four 16-bit samples per sensor pixel at the pixel limit, in megabytes.
  options.max_raw_memory_mb = static_cast<unsigned>(
      std::clamp<int64_t>(Settings().maxPixels * 8 / (1 << 20), 64, 1 << 20));

  // LibRaw only reads the buffer, but its interface takes it non-const.
  int code = raw->open_buffer(const_cast<uint8_t*>(data.data()), data.size());
  if (code != LIBRAW_SUCCESS) Fail("not a readable camera raw file", code);
  const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
  CheckImageSize(sizes.raw_width, sizes.raw_height);
  CheckImageSize(sizes.width, sizes.height);
  if ((code = raw->unpack()) != LIBRAW_SUCCESS)
    Fail(dataErrors.ended ? "the image data ends before the picture is complete" : "corrupt camera raw data", code);
  if ((code = raw->dcraw_process()) != LIBRAW_SUCCESS) Fail("developing the camera raw data failed", code);
  std::unique_ptr<libraw_processed_image_t, ImageFree> image(raw->dcraw_make_mem_image(&code));
  if (!image) Fail("developing the camera raw data failed", code);
  if (image->type != LIBRAW_IMAGE_BITMAP || image->bits != 8 || (image->colors != 3 && image->colors != 1))
    throw CodecError("the camera raw developer returned an unexpected image");

  const int width = image->width, height = image->height, colors = image->colors;
  AllocateOrThrow(bitmap, width, height, colors == 3 ? PixelFormat::Rgb24 : PixelFormat::Grey8);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = image->data + static_cast<size_t>(y) * width * colors;
    uint8_t* dst = bitmap.GetScanLine(y);
    if (colors == 1) {
      std::memcpy(dst, src, static_cast<size_t>(width));
      continue;
    }
    for (int x = 0; x < width; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  params.fileType = "RAW";
  if (dataErrors.damagedAt >= 0)
    params.loadWarning = "corrupt camera raw data near byte " + std::to_string(dataErrors.damagedAt);
}

}  // namespace mondoray
