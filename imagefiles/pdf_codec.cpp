#include "imagefiles/pdf_codec.h"

#include "imagefiles/codec_module.h"

namespace mondoray {

namespace {

void WritePdf(const std::string& path, const Bitmap& bitmap, const FileInfo& params, const WriteOptions& options) {
  ModuleWriter(MONDORAY_PDF_MODULE, "PDF")(path, bitmap, params, options);
}

}  // namespace

ImageCodec PdfCodec() {
  return ImageCodec{.name = "PDF", .extensions = {".pdf"}, .sniff = nullptr, .read = nullptr, .write = WritePdf,
                    .greyChannel = true};
}

}  // namespace mondoray
