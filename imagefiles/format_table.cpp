/*
 * Holds the one list of codecs, built on first use, and matches a file to one of them by
 * extension, by its leading bytes, or by both. CodecForFile trusts the content first and falls
 * back to the extension only when the content matches nothing or the extension's codec names the
 * content's codec as its container.
 */
#include "imagefiles/format_table.h"

#include <algorithm>

#include "imagefiles/bmp_codec.h"
#include "imagefiles/emf_codec.h"
#include "imagefiles/gif_codec.h"
#include "imagefiles/heif_codec.h"
#include "imagefiles/ico_codec.h"
#include "imagefiles/jpeg_codec.h"
#include "imagefiles/jxl_codec.h"
#include "imagefiles/pdf_codec.h"
#include "imagefiles/png_codec.h"
#include "imagefiles/raw_codec.h"
#include "imagefiles/tiff_codec.h"
#include "imagefiles/webp_codec.h"
#include "imagefiles/wmf_codec.h"

namespace mondoray {

const std::vector<ImageCodec>& Codecs() {
  // Content is tried in this order: camera raw before TIFF, since CR2 files are TIFF inside.
  static const std::vector<ImageCodec> codecs = {
      PngCodec(),  JpegCodec(), GifCodec(),  BmpCodec(), IcoCodec(),
      RawCodec(),  TiffCodec(), WmfCodec(),  EmfCodec(), PdfCodec(), HeifCodec(),
      AvifCodec(), WebpCodec(), JxlCodec(),
  };
  return codecs;
}

// Returns the first codec that lists the extension. The match is exact, so callers pass the
// extension already lowercased.
const ImageCodec* CodecForExtension(std::string_view extension) {
  for (const ImageCodec& codec : Codecs())
    if (std::find(codec.extensions.begin(), codec.extensions.end(), extension) != codec.extensions.end())
      return &codec;
  return nullptr;
}

// A codec with no sniff function is never chosen here, only by extension.
const ImageCodec* CodecForContent(std::span<const uint8_t> head) {
  for (const ImageCodec& codec : Codecs())
    if (codec.sniff && codec.sniff(head)) return &codec;
  return nullptr;
}

const ImageCodec* CodecForFile(std::span<const uint8_t> data, std::string_view extension) {
  const ImageCodec* byContent = CodecForContent(data);
  const ImageCodec* byExtension = CodecForExtension(extension);
  if (!byContent) return byExtension;
  // Say the bytes sniff as TIFF and the extension's codec has container "TIFF": that codec wins.
  // JPEG bytes named .png still read as JPEG, because the PNG codec's container is not JPEG.
  if (byExtension && byExtension != byContent && byExtension->container == byContent->name) return byExtension;
  return byContent;
}

}  // namespace mondoray
