#include "modules/pdf/pdf_write.h"

#include <hpdf.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/cancel.h"
#include "imagefiles/codec.h"
#include "imagefiles/save_channels.h"

namespace mondoray {

namespace {

// libharu reports an error through the handler and then returns a failure status; the first
// error is kept for the message.
struct PdfErrors {
  HPDF_STATUS error = HPDF_OK;
  HPDF_STATUS detail = 0;
};

void OnPdfError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  auto* errors = static_cast<PdfErrors*>(user);
  if (errors->error == HPDF_OK) {
    errors->error = error;
    errors->detail = detail;
  }
}

struct PdfDocument {
  HPDF_Doc doc = nullptr;
  ~PdfDocument() {
    if (doc) HPDF_Free(doc);
  }
};

// Page side in points: 72 per inch at the image's density, brought into the range a PDF page
// may have without changing the image's proportions more than that range forces.
struct PageSize {
  HPDF_REAL width, height;
};
PageSize PageFor(const Bitmap& image, int dpiX, int dpiY) {
  const bool known = dpiX > 0 && dpiY > 0;
  double w = image.Width() * (known ? 72.0 / dpiX : 1.0);
  double h = image.Height() * (known ? 72.0 / dpiY : 1.0);
  const double largest = std::max(w, h);
  if (largest > HPDF_MAX_PAGE_SIZE) {
    w *= HPDF_MAX_PAGE_SIZE / largest;
    h *= HPDF_MAX_PAGE_SIZE / largest;
  }
  return PageSize{static_cast<HPDF_REAL>(std::max<double>(w, HPDF_MIN_PAGE_SIZE)),
                  static_cast<HPDF_REAL>(std::max<double>(h, HPDF_MIN_PAGE_SIZE))};
}

}  // namespace

int WritePdf(const std::string& path, const Bitmap& picture, const FileInfo& params, const WriteOptions& options) {
  Bitmap channelCopy;
  const Bitmap& bitmap = PictureForChannels(picture, options.channels, channelCopy);
  Bitmap converted;
  const Bitmap* image = &bitmap;
  const PixelFormat f = bitmap.Format();
  const bool gray = f == PixelFormat::Bilevel || f == PixelFormat::Grey8 || f == PixelFormat::Grey16 || f == PixelFormat::Float32;
  if (f != (gray ? PixelFormat::Grey8 : PixelFormat::Rgb24)) {
    converted.AssignImage(bitmap);
    converted.SetPixelFormat(gray ? PixelFormat::Grey8 : PixelFormat::Rgb24);
    image = &converted;
  }
  // libharu takes packed rows, top row first, colour as red, green, blue.
  const int w = image->Width(), h = image->Height();
  const size_t components = gray ? 1 : 3;
  std::vector<HPDF_BYTE> pixels(static_cast<size_t>(w) * h * components);
  for (int y = 0; y < h; ++y) {
    if (y % kCancelRows == 0) ThrowIfCancelled();
    HPDF_BYTE* out = pixels.data() + static_cast<size_t>(y) * w * components;
    if (gray) {
      std::copy_n(image->GetScanLine(y), w, out);
    } else {
      const Rgb* row = image->RGBRow(y);
      for (int x = 0; x < w; ++x, out += 3) {
        out[0] = row[x].r;
        out[1] = row[x].g;
        out[2] = row[x].b;
      }
    }
  }

  PdfErrors errors;
  PdfDocument pdf;
  pdf.doc = HPDF_New(OnPdfError, &errors);
  if (!pdf.doc) throw CodecError("cannot start the PDF writer");
  HPDF_SetCompressionMode(pdf.doc, HPDF_COMP_ALL);
  HPDF_Page page = HPDF_AddPage(pdf.doc);
  HPDF_Image pdfImage =
      page ? HPDF_LoadRawImageFromMem(pdf.doc, pixels.data(), static_cast<HPDF_UINT>(w), static_cast<HPDF_UINT>(h),
                                      gray ? HPDF_CS_DEVICE_GRAY : HPDF_CS_DEVICE_RGB, 8)
           : nullptr;
  if (pdfImage) {
    const PageSize size = PageFor(*image, params.dpiX, params.dpiY);
    HPDF_Page_SetWidth(page, size.width);
    HPDF_Page_SetHeight(page, size.height);
    HPDF_Page_DrawImage(page, pdfImage, 0, 0, size.width, size.height);
    HPDF_SaveToStream(pdf.doc);
  }
  // Encoded in memory and written in one go: the file system's errors (a full disk) are then
  // reported in its words, not as a library error number.
  std::vector<uint8_t> file(errors.error == HPDF_OK && pdfImage ? HPDF_GetStreamSize(pdf.doc) : 0);
  HPDF_UINT32 length = static_cast<HPDF_UINT32>(file.size());
  if (!file.empty()) HPDF_ReadFromStream(pdf.doc, file.data(), &length);
  if (errors.error != HPDF_OK || !pdfImage || length != file.size()) {
    char message[120];
    std::snprintf(message, sizeof message, "writing the PDF failed (libharu error 0x%04X, detail %u)",
                  static_cast<unsigned>(errors.error), static_cast<unsigned>(errors.detail));
    throw CodecError(message);
  }
  WriteBytes(path, file);
  return gray ? 1 : 3;
}

}  // namespace mondoray
