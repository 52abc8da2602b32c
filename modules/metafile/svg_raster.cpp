/*
 * Parses an SVG document with librsvg, renders it through cairo onto a white RGB24 image surface
 * of width x height, then copies that surface into the bitmap. Deleters hand the librsvg handle,
 * cairo surface and context, and any GError to unique_ptrs, so each throw releases them.
 */
#include "modules/metafile/svg_raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <memory>
#include <string>

#include "imagefiles/codec.h"

namespace mondoray {

namespace {

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct HandleFree {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

// Takes ownership of error, which may be null, so the GError is freed although the function
// throws; when present its message is appended in parentheses.
[[noreturn]] void Fail(const std::string& what, GError* error) {
  std::unique_ptr<GError, ErrorFree> owned(error);
  throw CodecError(owned ? what + " (" + owned->message + ")" : what);
}

}  // namespace

void RasteriseSvg(std::string_view svg, int width, int height, Bitmap& bitmap) {
  CheckImageSize(width, height);
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, HandleFree> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
  if (!handle) Fail("cannot render the picture", error);

  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw CodecError("not enough memory to render the picture");
  std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
  // RGB24 keeps no alpha, so painting white first puts the drawing's transparent parts on white.
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) Fail("cannot render the picture", error);
  // Finishes cairo's pending drawing before its raw data is read.
  cairo_surface_flush(surface.get());

  AllocateOrThrow(bitmap, width, height, PixelFormat::Rgb24);
  const unsigned char* pixels = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    // Rows start stride bytes apart, since cairo may pad them; each pixel is one native 32-bit
    // word holding red in bits 16-23, green in 8-15 and blue in 0-7.
    const auto* src = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
    Rgb* dst = bitmap.RGBRow(y);
    for (int x = 0; x < width; ++x)
      dst[x] = Rgb{static_cast<uint8_t>(src[x]), static_cast<uint8_t>(src[x] >> 8), static_cast<uint8_t>(src[x] >> 16)};
  }
}

}  // namespace mondoray
