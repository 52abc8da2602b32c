/*
 * A write-only PDF codec with no sniffer or reader; WritePdf forwards everything to the PDF
 * module's writer and returns its result.
 */
#include "imagefiles/pdf_codec.h"

#include "imagefiles/codec_module.h"

namespace mondoray {

namespace {

int WritePdf(const std::string& path, const Bitmap& bitmap, const FileInfo& params, const WriteOptions& options) {
  return ModuleWriter(MONDORAY_PDF_MODULE, "PDF")(path, bitmap, params, options);
}

}  // namespace

ImageCodec PdfCodec() { return ImageCodec{"PDF", {".pdf"}, nullptr, nullptr, WritePdf}; }

}  // namespace mondoray
