#include "imagefiles/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>

#include "imagefiles/jpeg_internal.h"

namespace mondoray {

namespace jpeg {

namespace {

[[noreturn]] void FailJpeg(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are kept, not printed. A stream cut short, or entropy data that runs into the
// end-of-image marker, would be decoded with grey in place of the missing part and only a
// warning: those are errors here. Other damage leaves a complete picture and a warning.
void OnJpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  const int code = cinfo->err->msg_code;
  const bool endsEarly = code == JWRN_JPEG_EOF ||
                         (code == JWRN_HIT_MARKER && cinfo->is_decompressor &&
                          reinterpret_cast<j_decompress_ptr>(cinfo)->unread_marker == JPEG_EOI);
  if (endsEarly) {
    char cause[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, cause);
    std::snprintf(errors->message, sizeof errors->message, "the image data ends before the picture is complete (%s)",
                  cause);
    errors->incomplete = true;
    std::longjmp(errors->jump, 1);
  }
  if (errors->warnings++ == 0) (*cinfo->err->format_message)(cinfo, errors->warning);
}
void OnJpegOutput(j_common_ptr) {}

}  // namespace

void SetUpErrors(JpegErrors& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = FailJpeg;
  errors.manager.emit_message = OnJpegMessage;
  errors.manager.output_message = OnJpegOutput;
  errors.message[0] = '\0';
  errors.incomplete = false;
  errors.warning[0] = '\0';
  errors.warnings = 0;
}

bool SniffJpeg(std::span<const uint8_t> head) {
  return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

}  // namespace jpeg

ImageCodec JpegCodec() {
  return ImageCodec{.name = "JPEG",
                    .extensions = {".jpg", ".jpeg"},
                    .sniff = jpeg::SniffJpeg,
                    .read = jpeg::ReadJpeg,
                    .write = jpeg::WriteJpeg,
                    .saveCompleting = jpeg::SaveJpegCompleting,
                    .maxSide = JPEG_MAX_DIMENSION,
                    .exifThumbnail = true};
}

}  // namespace mondoray
