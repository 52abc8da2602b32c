/*
 * Reads and writes PNG through libpng, entirely in memory. ReadPng checks the signature and sets
 * up a PngReadJob. DecodePng then chooses a Layout from the colour type and bit depth and sets
 * libpng transforms so that rows match the Bitmap's memory. It reads rows either straight into the
 * bitmap or into an interleaved buffer that is later split into colour and alpha. WritePng chooses
 * a colour type, builds row pointers with alpha interleaved where needed and gathers Exif and XMP;
 * EncodePng streams everything into PngWriteJob::out, which is written to the file in one call. On
 * both sides libpng's longjmp lands at a setjmp inside DecodePng or EncodePng, which returns
 * false; the caller then throws CodecError.
 */
#include "imagefiles/png_codec.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/cancel.h"
#include "imagefiles/colour_profile.h"
#include "imagefiles/exif_block.h"
#include "imagefiles/save_channels.h"
#include "imagefiles/xmp_packet.h"

namespace mondoray {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// All eight signature bytes must be present and match.
bool SniffPng(std::span<const uint8_t> head) {
  return head.size() >= 8 && std::memcmp(head.data(), kSignature, 8) == 0;
}

// libpng reports errors through longjmp; the message is kept to be thrown as an exception once
// control is back in C++ code that has no live destructors between it and setjmp.
struct PngErrorState {
  // Filled by OnPngError and cut by snprintf to 255 characters plus the terminator; it stays empty
  // when no libpng error occurred.
  char message[256] = "";
};

// Copies the message into the PngErrorState given at creation, then jumps back to the setjmp in
// DecodePng or EncodePng; it never returns to libpng.
void OnPngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

struct MemoryReader {
  std::span<const uint8_t> data;
  size_t offset = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // The length is compared with the bytes remaining rather than added to the offset, so the check
  // cannot overflow. For example, with 100 bytes and offset 96, a request for 8 bytes fails
  // because 8 > 4.
  if (length > reader->data.size() - reader->offset) png_error(png, "the file is truncated");
  std::memcpy(out, reader->data.data() + reader->offset, length);
  reader->offset += length;
}

enum class Layout { Gray1, Gray8, Gray16, RGB8, RGB16, Palette };

// Owns libpng's read and info structs. It lives in ReadPng's frame, so its destructor frees both
// on every exit, including after a longjmp.
struct PngReadJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReadJob() { png_destroy_read_struct(&png, &info, nullptr); }
};

// The colour description: an sRGB chunk says sRGB; else an embedded profile; else the
// chromaticities and gamma, where they say something other than sRGB. May longjmp.
void TakeColourChunks(PngReadJob& job, bool grey, FileInfo& params) {
  // With an sRGB chunk, iccProfile is left untouched.
  if (png_get_valid(job.png, job.info, PNG_INFO_sRGB)) return;
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  // An iCCP chunk with a non-empty profile takes precedence over cHRM and gAMA; its bytes are
  // copied unchanged.
  if (png_get_iCCP(job.png, job.info, &name, &compression, &profile, &length) && profile && length > 0) {
    params.iccProfile.assign(profile, profile + length);
    return;
  }
  double chromaticities[8];
  const bool hasChrm = png_get_cHRM(job.png, job.info, &chromaticities[0], &chromaticities[1], &chromaticities[2],
                                    &chromaticities[3], &chromaticities[4], &chromaticities[5], &chromaticities[6],
                                    &chromaticities[7]) != 0;
  double gamma = 0;
  if (!png_get_gAMA(job.png, job.info, &gamma)) gamma = 0;
  // Either chunk alone is enough; without cHRM a null pointer is passed in place of the
  // chromaticities.
  if (hasChrm || gamma > 0) params.iccProfile = ProfileFromPngChunks(hasChrm ? chromaticities : nullptr, gamma, grey);
}

// Everything that may longjmp runs here; objects with destructors live in the caller's frame.
bool DecodePng(PngReadJob& job, MemoryReader& reader, Bitmap& bitmap,
               FileInfo& params, std::vector<uint8_t>& interleaved, std::vector<png_bytep>& rows,
               std::string& failure) {
  // Any libpng error from here on returns false, leaving the message in the caller's
  // PngErrorState.
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_set_read_fn(job.png, &reader, ReadFromMemory);
  // libpng itself rejects a width or height above a billion, before CheckImageSize applies its own
  // limit.
  png_set_user_limits(job.png, 1'000'000'000, 1'000'000'000);
  // Nothing here uses text or suggested palettes; skipping their chunks keeps a
  // compressed-text bomb from costing seconds and a gigabyte. A colour profile is bounded by
  // libpng's limit on a chunk's memory.
  static constexpr png_byte kIgnored[] = "tEXt\0zTXt\0iTXt\0sPLT";
  // The count 4 matches the four NUL-separated chunk names in kIgnored.
  png_set_keep_unknown_chunks(job.png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 4);
  png_read_info(job.png, job.info);

  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(job.png, job.info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  // The exception's message is returned through failure; ReadPng prefers it over libpng's message.
  try {
    CheckImageSize(width, height);
  } catch (const CodecError& e) {
    failure = e.what();
    return false;
  }

  const bool hasTrns = png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0;
  Layout layout;
  bool alpha = false;
  switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE:
      layout = Layout::Palette;
      // Widens 1, 2 and 4-bit indices to one byte each, so a Palette8 row holds one index per
      // pixel.
      if (bitDepth < 8) png_set_packing(job.png);
      alpha = hasTrns;
      break;
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      alpha = colorType == PNG_COLOR_TYPE_GRAY_ALPHA || hasTrns;
      if (hasTrns) png_set_tRNS_to_alpha(job.png);
      // Only 1-bit grey without transparency stays packed as Bilevel; 1-bit grey with tRNS becomes
      // Gray8 with alpha.
      if (bitDepth == 1 && !alpha) {
        layout = Layout::Gray1;
      } else if (bitDepth == 16) {
        layout = Layout::Gray16;
      } else {
        layout = Layout::Gray8;
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(job.png);
      }
      break;
    default:  // RGB, RGBA
      alpha = colorType == PNG_COLOR_TYPE_RGB_ALPHA || hasTrns;
      if (hasTrns) png_set_tRNS_to_alpha(job.png);
      layout = bitDepth == 16 ? Layout::RGB16 : Layout::RGB8;
      // 8-bit RGB is reordered to blue, green, red; 16-bit RGB keeps the file's order.
      if (layout == Layout::RGB8) png_set_bgr(job.png);
      break;
  }
  if (bitDepth == 16) png_set_swap(job.png);  // our 16-bit samples are little-endian
  // For an interlaced image this returns 7, and every row must be read once per pass; otherwise it
  // returns 1.
  const int passes = png_set_interlace_handling(job.png);
  // Applies the transforms above, so rowBytes is the size of a transformed row: for example, 10
  // pixels of 8-bit RGB with tRNS give 40 bytes.
  png_read_update_info(job.png, job.info);
  const size_t rowBytes = png_get_rowbytes(job.png, job.info);

  PixelFormat format = PixelFormat::Rgb24;
  switch (layout) {
    case Layout::Gray1: format = PixelFormat::Bilevel; break;
    case Layout::Gray8: format = PixelFormat::Grey8; break;
    case Layout::Gray16: format = PixelFormat::Grey16; break;
    case Layout::RGB8: format = PixelFormat::Rgb24; break;
    case Layout::RGB16: format = PixelFormat::Rgb48; break;
    case Layout::Palette: format = PixelFormat::Palette8; break;
  }
  if (!bitmap.Allocate(static_cast<int>(width), static_cast<int>(height), format)) {
    failure = "not enough memory for the image";
    return false;
  }

  // Formats whose memory row matches libpng's row are read straight into the bitmap; the
  // others go through one interleaved buffer that is split afterwards.
  const bool direct = !alpha;
  rows.resize(height);
  if (direct) {
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = bitmap.GetScanLine(static_cast<int>(y));
  } else {
    interleaved.resize(rowBytes * height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = interleaved.data() + rowBytes * y;
  }
  // Each pass adds to the rows the earlier passes filled, so the same row pointers are passed
  // every time.
  for (int pass = 0; pass < passes; ++pass) png_read_rows(job.png, rows.data(), nullptr, height);
  png_read_end(job.png, nullptr);

  if (layout == Layout::Palette) {
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(job.png, job.info, &palette, &count);
    for (int i = 0; i < count && i < 256; ++i) bitmap.SetPalette(i, Rgb{palette[i].blue, palette[i].green, palette[i].red});
  }
  // Palette images count as colour for the profile; only the three grey layouts pass true.
  TakeColourChunks(job, layout == Layout::Gray8 || layout == Layout::Gray16 || layout == Layout::Gray1, params);
  png_uint_32 resX = 0, resY = 0;
  int unit = 0;
  // Only a metre unit is converted; a unitless pHYs leaves the densities alone. For example, 3780
  // pixels per metre × 0.0254 = 96.01, which rounds to 96 dpi.
  if (png_get_pHYs(job.png, job.info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
    params.dpiX = static_cast<int>(resX * 0.0254 + 0.5);
    params.dpiY = static_cast<int>(resY * 0.0254 + 0.5);
  }
  if (!direct) {
    // Palette alpha comes per index from tRNS; the other layouts carry an alpha sample.
    if (layout == Layout::Palette) {
      png_bytep trans = nullptr;
      int transCount = 0;
      png_get_tRNS(job.png, job.info, &trans, &transCount, nullptr);
      uint8_t alphaOf[256];
      std::fill(std::begin(alphaOf), std::end(alphaOf), uint8_t{255});
      // Indices beyond the tRNS count stay opaque; a 3-entry tRNS affects only indices 0 to 2.
      for (int i = 0; i < transCount && i < 256; ++i) alphaOf[i] = trans[i];
      for (png_uint_32 y = 0; y < height; ++y) std::memcpy(bitmap.GetScanLine(static_cast<int>(y)), rows[y], width);
      Bitmap& a = bitmap.AlphaChannel();
      for (png_uint_32 y = 0; y < height; ++y) {
        uint8_t* d = a.GetScanLine(static_cast<int>(y));
        for (png_uint_32 x = 0; x < width; ++x) d[x] = alphaOf[rows[y][x]];
      }
    } else {
      // After png_set_tRNS_to_alpha, this count includes the added alpha sample.
      const int channels = png_get_channels(job.png, job.info);  // colour samples + alpha
      const int sampleBytes = bitDepth == 16 ? 2 : 1;
      const int colorBytes = (channels - 1) * sampleBytes;
      Bitmap& a = bitmap.AlphaChannel();
      for (png_uint_32 y = 0; y < height; ++y) {
        uint8_t* d = bitmap.GetScanLine(static_cast<int>(y));
        uint8_t* ad = a.GetScanLine(static_cast<int>(y));
        const uint8_t* s = rows[y];
        for (png_uint_32 x = 0; x < width; ++x) {
          // For example, 16-bit RGB with alpha has 4 channels and 2 sample bytes: 8 bytes per
          // pixel, the first 6 are colour, and the alpha's high byte is at offset 7.
          const uint8_t* px = s + static_cast<size_t>(x) * channels * sampleBytes;
          std::memcpy(d + static_cast<size_t>(x) * colorBytes, px, static_cast<size_t>(colorBytes));
          // 16-bit samples were swapped to little-endian, so the high byte is the second.
          ad[x] = px[colorBytes + sampleBytes - 1];
        }
      }
    }
    bitmap.AlphaChannel().SetFull(false);
  }
  return true;
}

void ReadPng(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions&) {
  if (!SniffPng(data)) throw CodecError("not a PNG file");
  PngErrorState errors;
  PngReadJob job;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
  if (!job.png) throw CodecError("cannot start the PNG reader");
  job.info = png_create_info_struct(job.png);
  if (!job.info) throw CodecError("cannot start the PNG reader");
  MemoryReader reader{data, 0};
  // Storage the decoder fills lives out here: its frame may be left by longjmp.
  std::vector<uint8_t> interleaved;
  std::vector<png_bytep> rows;
  std::string failure;
  // The bitmap may be partly filled, so it is freed before throwing.
  if (!DecodePng(job, reader, bitmap, params, interleaved, rows, failure)) {
    bitmap.FreeImage();
    if (failure.empty()) failure = std::string("corrupt PNG data (") + errors.message + ")";
    throw CodecError(failure);
  }
  params.fileType = "PNG";
}

// --- writing

// The file is encoded in memory and written in one go, like the other writers.
struct PngWriteJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<uint8_t> out;
  ~PngWriteJob() { png_destroy_write_struct(&png, &info); }
};

// A bad_alloc is caught, and png_error is called only after the handler has ended, so the longjmp
// never leaves from inside a catch block.
void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* job = static_cast<PngWriteJob*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    job->out.insert(job->out.end(), data, data + length);
  } catch (const std::bad_alloc&) {
    grown = false;  // no exception may cross libpng's frames
  }
  if (!grown) png_error(png, "not enough memory");
}
void FlushMemory(png_structp) {}

// What the file carries beside the pixels: the EXIF block (eXIf) and the XMP packet (iTXt).
struct PngMetadata {
  std::vector<uint8_t> exif;
  std::string xmp;
};

// Like DecodePng, this returns false when libpng longjmps. rows, the palette source and metadata
// must stay alive until it returns.
bool EncodePng(PngWriteJob& job, const Bitmap& image, const std::vector<png_bytep>& rows, int colorType,
               int bitDepth, int paletteCount, PngMetadata& metadata) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_set_write_fn(job.png, &job, WriteToMemory, FlushMemory);
  // Always written non-interlaced, with the default compression and filters.
  png_set_IHDR(job.png, job.info, static_cast<png_uint_32>(image.Width()), static_cast<png_uint_32>(image.Height()),
               bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[256];
    for (int i = 0; i < paletteCount; ++i) {
      Rgb c = image.GetPalette(i);
      palette[i] = png_color{c.r, c.g, c.b};
    }
    png_set_PLTE(job.png, job.info, palette, paletteCount);
  }
  if (!metadata.exif.empty())
    png_set_eXIf_1(job.png, job.info, static_cast<png_uint_32>(metadata.exif.size()), metadata.exif.data());
  if (!metadata.xmp.empty()) {
    // Static, because png_text takes non-const char pointers.
    static char key[] = "XML:com.adobe.xmp";
    static char none[] = "";
    png_text text{};
    text.compression = PNG_ITXT_COMPRESSION_NONE;
    text.key = key;
    // The text points into metadata.xmp, which WritePng keeps alive until encoding ends.
    text.text = metadata.xmp.data();
    text.itxt_length = metadata.xmp.size();
    text.lang = none;
    text.lang_key = none;
    png_set_text(job.png, job.info, &text, 1);
  }
  png_write_info(job.png, job.info);
  // Transforms are set after png_write_info and before the rows; only 8-bit Rgb24 rows need
  // reordering from blue, green, red.
  if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
    if (bitDepth == 8) png_set_bgr(job.png);
  }
  if (bitDepth == 16) png_set_swap(job.png);
  // ThrowIfCancelled runs between libpng calls, so its exception never crosses libpng's frames.
  for (size_t y = 0; y < rows.size(); y += kCancelRows) {
    ThrowIfCancelled();
    // The last band holds the remainder: a height of 10 with bands of 4 gives bands of 4, 4 and 2.
    const size_t band = std::min(rows.size() - y, static_cast<size_t>(kCancelRows));
    png_write_rows(job.png, const_cast<png_bytepp>(rows.data() + y), static_cast<png_uint_32>(band));
  }
  png_write_end(job.png, job.info);
  return true;
}

// Returns the number of colour channels written: 1 for the grey colour types (bilevel included), 3
// for RGB and palette.
int WritePng(const std::string& path, const Bitmap& picture, const FileInfo& params, const WriteOptions& options) {
  Bitmap channelCopy;
  const Bitmap& source = PictureForChannels(picture, options.channels, channelCopy);
  // Formats PNG cannot hold as they are are written through a 24-bit copy.
  Bitmap converted;
  const Bitmap* image = &source;
  const PixelFormat f = source.Format();
  // Any other format, such as Float32 kept under Channels::Own, is converted.
  if (f != PixelFormat::Bilevel && f != PixelFormat::Grey8 && f != PixelFormat::Grey16 && f != PixelFormat::Rgb24 && f != PixelFormat::Rgb48 && f != PixelFormat::Palette8) {
    converted.Assign(source);
    converted.SetPixelFormat(PixelFormat::Rgb24);
    image = &converted;
  }
  const int w = image->Width(), h = image->Height();
  const Bitmap* alpha = image->AlphaChannelIfAny();
  // Bilevel and palette pictures are written without their alpha channel.
  if (image->Format() == PixelFormat::Bilevel || image->Format() == PixelFormat::Palette8) alpha = nullptr;

  int colorType = PNG_COLOR_TYPE_RGB, bitDepth = 8;
  switch (image->Format()) {
    case PixelFormat::Bilevel: colorType = PNG_COLOR_TYPE_GRAY; bitDepth = 1; break;
    case PixelFormat::Grey8: colorType = alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY; break;
    case PixelFormat::Grey16: colorType = alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY; bitDepth = 16; break;
    case PixelFormat::Rgb48: colorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB; bitDepth = 16; break;
    case PixelFormat::Palette8: colorType = PNG_COLOR_TYPE_PALETTE; break;
    default: colorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB; break;
  }
  // The palette is written up to its last non-black entry or the highest index used, whichever
  // is further, so that reading the file back gives the same palette.
  int paletteCount = 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = image->GetScanLine(y);
      // row[x] + 1 is computed as an int, so a picture that uses index 255 gives 256.
      for (int x = 0; x < w; ++x) paletteCount = std::max(paletteCount, row[x] + 1);
    }
    // For example, if indices 0 to 3 are used, entry 9 is non-black and entries 10 to 255 are
    // black, then paletteCount becomes 10.
    for (int i = 255; i >= paletteCount; --i)
      if (!(image->GetPalette(i) == Rgb{0, 0, 0})) {
        paletteCount = i + 1;
        break;
      }
  }

  // Rows with alpha are interleaved into a scratch buffer; others are written from the bitmap.
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  std::vector<uint8_t> interleaved;
  if (alpha) {
    // This is 1 or 2, because bilevel and palette pictures never reach this point with alpha.
    const int sampleBytes = bitDepth / 8;
    const int colorSamples = image->Format() == PixelFormat::Grey8 || image->Format() == PixelFormat::Grey16 ? 1 : 3;
    const size_t pixelBytes = static_cast<size_t>((colorSamples + 1) * sampleBytes);
    const size_t colorBytes = static_cast<size_t>(colorSamples * sampleBytes);
    interleaved.resize(pixelBytes * w * h);
    for (int y = 0; y < h; ++y) {
      uint8_t* d = interleaved.data() + pixelBytes * w * y;
      const uint8_t* s = image->GetScanLine(y);
      const uint8_t* a = alpha->GetScanLine(y);
      for (int x = 0; x < w; ++x) {
        std::memcpy(d + pixelBytes * x, s + colorBytes * x, colorBytes);
        if (sampleBytes == 2) {
          // ×257 maps 0 to 0 and 255 to 65535; the value is copied in the machine's byte order.
          uint16_t a16 = static_cast<uint16_t>(a[x] * 257);
          std::memcpy(d + pixelBytes * x + colorBytes, &a16, 2);
        } else {
          d[pixelBytes * x + colorBytes] = a[x];
        }
      }
      rows[y] = d;
    }
  } else {
    for (int y = 0; y < h; ++y) rows[y] = const_cast<uint8_t*>(image->GetScanLine(y));
  }

  PngMetadata metadata;
  // XMP is passed whatever SavedXmpPacket returns; an empty packet writes no iTXt chunk.
  if (params.hasExif) metadata.exif = BuildExifBlock(params.exifData, {}, w, h, params.iccConverted);
  metadata.xmp = SavedXmpPacket(params.xmpData, w, h, params.iccConverted);

  PngErrorState errors;
  PngWriteJob job;
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
  job.info = job.png ? png_create_info_struct(job.png) : nullptr;
  if (!job.png || !job.info) throw CodecError("cannot start the PNG writer");
  // On failure, job's destructor frees the libpng structs, and nothing has been written to path
  // yet.
  if (!EncodePng(job, *image, rows, colorType, bitDepth, paletteCount, metadata))
    throw CodecError(std::string("writing the PNG failed (") + errors.message + ")");
  WriteBytes(path, job.out);
  return colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 1 : 3;
}

}  // namespace

ImageCodec PngCodec() { return ImageCodec{"PNG", {".png"}, SniffPng, ReadPng, WritePng}; }

}  // namespace mondoray
