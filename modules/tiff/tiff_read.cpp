/*
 * ReadTiff opens a TiffSession on the bytes, and Inspect reads the directory's tags into a
 * TiffInfo that picks a Layout. Only after that does StartDecoding begin counting warnings, so
 * warnings about tags are not counted. Then either ReadNative or ReadViaRGBA fills the bitmap.
 * ReadNative takes interleaved rows from ForEachRow, which rebuilds them from tiles, separate
 * planes or scanlines. ReadViaRGBA takes one libtiff RGBA raster. 24-bit colour is stored blue,
 * green, red, and associated alpha is divided out into the bitmap's alpha channel. Warnings,
 * resolution and the ICC profile then go into params.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/global_settings.h"
#include "engine/numeric.h"
#include "engine/sample_access.h"
#include "imagefiles/codec.h"
#include "modules/tiff/tiff_session.h"

namespace mondoray {

namespace {

// How the pixels are read: the first five are decoded by ReadNative; ViaRGBA hands the whole
// picture to libtiff's RGBA interface.
enum class Layout { Bilevel, Grey, RGB, Palette, CMYK, ViaRGBA };

struct TiffInfo {
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, bits = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
  uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  // Samples minus extra samples; computed in int, so it can be zero or negative when the
  // extra-sample count is too large, and Inspect then falls back to ViaRGBA.
  int colorSamples = 1;
  int alphaSample = -1;  // index of the alpha sample within a pixel, -1 for none
  bool associatedAlpha = false;
  Layout layout = Layout::ViaRGBA;
};

// Throws CodecError when width or height is absent; otherwise tags that are not present take
// libtiff's defaults.
TiffInfo Inspect(TIFF* tif) {
  TiffInfo t;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &t.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &t.height))
    throw CodecError("the TIFF file gives no image size");
  CheckImageSize(t.width, t.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &t.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &t.planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &t.sampleFormat);
  // With no photometric tag, three or more samples are taken as RGB and fewer as black-is-zero
  // grey.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric))
    t.photometric = t.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  uint16_t extraCount = 0;
  uint16_t* extraTypes = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
  t.colorSamples = t.samples - extraCount;
  // Only the first extra sample is looked at, and it is taken to follow the colour samples: for
  // RGBA (4 samples, 1 extra) colorSamples is 3 and alphaSample is 3.
  if (extraCount > 0 && extraTypes && t.colorSamples >= 1 &&
      (extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA)) {
    t.alphaSample = t.colorSamples;
    t.associatedAlpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
  }
  uint16_t inkSet = INKSET_CMYK;
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);

  // Signed or floating-point samples, or pictures without a colour sample, are never decoded
  // natively.
  const bool plain = (t.sampleFormat == SAMPLEFORMAT_UINT || t.sampleFormat == SAMPLEFORMAT_VOID) &&
                     t.colorSamples >= 1 && t.bits >= 1;
  const bool grey = t.photometric == PHOTOMETRIC_MINISBLACK || t.photometric == PHOTOMETRIC_MINISWHITE;
  if (!plain) {
    t.layout = Layout::ViaRGBA;
  } else if (grey && t.bits == 1 && t.samples == 1) {
    t.layout = Layout::Bilevel;
  } else if (grey && t.colorSamples == 1 && (t.bits == 2 || t.bits == 4 || t.bits == 8 || t.bits == 16)) {
    t.layout = Layout::Grey;
  } else if (t.photometric == PHOTOMETRIC_RGB && t.colorSamples == 3 && (t.bits == 8 || t.bits == 16)) {
    t.layout = Layout::RGB;
  } else if (t.photometric == PHOTOMETRIC_PALETTE && t.samples == 1 && t.bits <= 8 && (t.bits & (t.bits - 1)) == 0) {
    t.layout = Layout::Palette;
  } else if (t.photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK && t.colorSamples == 4 && t.bits == 8) {
    t.layout = Layout::CMYK;
  }
  // Packed samples narrower than a byte are only read whole-pixel; planes of them go through RGBA.
  if (t.layout != Layout::ViaRGBA && t.bits < 8 && t.samples > 1) t.layout = Layout::ViaRGBA;
  return t;
}

// Hands every row, top to bottom, as interleaved samples in the machine's byte order.
void ForEachRow(const TiffSession& session, const TiffInfo& t, const std::function<void(int, const uint8_t*)>& row) {
  TIFF* tif = session.Handle();
  // Bytes of one interleaved row, with packed samples rounded up: 10 pixels of 4-bit grey give (40
  // + 7) / 8 = 5.
  const uint64_t pixelBits = uint64_t{t.bits} * t.samples;
  const uint64_t rowBytes = (uint64_t{t.width} * pixelBits + 7) / 8;  // interleaved samples
  const int64_t maxPixels = Settings().maxPixels;

  // Tiles are read one band of tile rows at a time across the full width, into a band of whole
  // rows that is then handed out.
  if (TIFFIsTiled(tif)) {
    uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    // A tile must fit within maxPixels, which bounds the tile buffer libtiff fills.
    if (tileWidth == 0 || tileHeight == 0 || int64_t{tileWidth} * tileHeight > maxPixels)
      session.Fail("unsupported TIFF tile size");
    const uint64_t tileRow = TIFFTileRowSize64(tif);
    // With separate planes each tile holds one sample per pixel, so one pass per sample is needed.
    const uint64_t planeBits = t.planar == PLANARCONFIG_SEPARATE ? t.bits : pixelBits;
    const int planes = t.planar == PLANARCONFIG_SEPARATE ? t.samples : 1;
    std::vector<uint8_t> tile(TIFFTileSize64(tif));
    // The band holds at most one tile height of rows; the last band may use fewer of them.
    std::vector<uint8_t> band(rowBytes * std::min(tileHeight, t.height));
    const size_t sampleBytes = t.bits / 8;
    for (uint32_t y0 = 0; y0 < t.height; y0 += tileHeight) {
      const uint32_t rows = std::min(tileHeight, t.height - y0);
      for (int s = 0; s < planes; ++s) {
        for (uint32_t x0 = 0; x0 < t.width; x0 += tileWidth) {
          if (TIFFReadTile(tif, tile.data(), x0, y0, 0, static_cast<uint16_t>(s)) < 0)
            session.Fail("corrupt TIFF data");
          const uint32_t cols = std::min(tileWidth, t.width - x0);
          for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t* src = tile.data() + r * tileRow;
            uint8_t* dst = band.data() + r * rowBytes;
            if (planes == 1) {
              // A tile row is copied to its bit offset in the band row and clipped at the right
              // edge: for 8-bit RGB 100 pixels wide with 64-pixel tiles, rowBytes is 300, the
              // second tile starts at byte 192, and min(192, 108) = 108 bytes are copied.
              const uint64_t from = x0 * planeBits / 8;
              std::memcpy(dst + from, src, std::min<uint64_t>(tileRow, rowBytes - from));
            } else {  // one sample of each pixel, at least a byte wide
              // Each sample lands at (x * samples + s) * sampleBytes; Inspect leaves no planar
              // picture with samples under 8 bits on this path, so sampleBytes is at least 1.
              for (uint32_t x = 0; x < cols; ++x)
                std::memcpy(dst + (static_cast<size_t>(x0 + x) * t.samples + s) * sampleBytes, src + x * sampleBytes,
                            sampleBytes);
            }
          }
        }
      }
      // Rows are handed out only after every plane and every tile of the band is in place.
      for (uint32_t r = 0; r < rows; ++r) row(static_cast<int>(y0 + r), band.data() + r * rowBytes);
    }
    return;
  }

  // Strips with separate planes: for each strip, every plane's strip is read and scattered into
  // interleaved rows.
  if (t.planar == PLANARCONFIG_SEPARATE && t.samples > 1) {
    // Whole strips per plane: reading plane by plane row by row would restart each strip.
    uint32_t rowsPerStrip = t.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // A missing or huge rows-per-strip becomes the image height, and zero becomes 1.
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, t.height);
    const size_t sampleBytes = t.bits / 8;
    const uint64_t planeRow = uint64_t{t.width} * sampleBytes;
    std::vector<uint8_t> strip(planeRow * rowsPerStrip);
    std::vector<uint8_t> band(rowBytes * rowsPerStrip);
    for (uint32_t y0 = 0; y0 < t.height; y0 += rowsPerStrip) {
      const uint32_t rows = std::min(rowsPerStrip, t.height - y0);
      for (uint16_t s = 0; s < t.samples; ++s) {
        // TIFFComputeStrip finds the strip holding row y0 in plane s; the read size covers only
        // the rows this strip holds, so the last strip may be shorter.
        if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, s), strip.data(),
                                 static_cast<tmsize_t>(planeRow * rows)) < 0)
          session.Fail("corrupt TIFF data");
        for (uint32_t r = 0; r < rows; ++r)
          for (uint32_t x = 0; x < t.width; ++x)
            std::memcpy(band.data() + r * rowBytes + (static_cast<size_t>(x) * t.samples + s) * sampleBytes,
                        strip.data() + r * planeRow + x * sampleBytes, sampleBytes);
      }
      for (uint32_t r = 0; r < rows; ++r) row(static_cast<int>(y0 + r), band.data() + r * rowBytes);
    }
    return;
  }

  // libtiff fills its own scanline size, which is never smaller than the interleaved row.
  const uint64_t scanline = TIFFScanlineSize64(tif);
  // A scanline shorter than the interleaved row would let the row callback read past the buffer.
  if (scanline < rowBytes) session.Fail("corrupt TIFF layout");
  std::vector<uint8_t> line(scanline);
  for (uint32_t y = 0; y < t.height; ++y) {
    // Scanlines are read in order from row 0, with sample 0 because this path has contiguous
    // samples.
    if (TIFFReadScanline(tif, line.data(), y, 0) < 0) session.Fail("corrupt TIFF data");
    row(static_cast<int>(y), line.data());
  }
}

// Undoes premultiplication: colour c of alpha a (both 0..max).
template <typename T>
T Unpremultiply(T c, T a, uint32_t max) {
  if (a == 0) return 0;
  return static_cast<T>(std::min<uint64_t>(max, (uint64_t{c} * max + a / 2) / a));
}

// Pixel x of a 24-bit row (stored b, g, r); with premultipliedBy >= 0 the colour is first
// divided by that alpha.
void StoreRGB8(uint8_t* dst, uint32_t x, uint8_t r, uint8_t g, uint8_t b, int premultipliedBy) {
  if (premultipliedBy >= 0) {
    const auto alpha = static_cast<uint8_t>(premultipliedBy);
    r = Unpremultiply<uint8_t>(r, alpha, 255);
    g = Unpremultiply<uint8_t>(g, alpha, 255);
    b = Unpremultiply<uint8_t>(b, alpha, 255);
  }
  dst[3 * x] = b;
  dst[3 * x + 1] = g;
  dst[3 * x + 2] = r;
}

// Allocates the bitmap in the Layout's format (CMYK goes to Rgb24), loads the palette, then
// converts each row from ForEachRow.
void ReadNative(const TiffSession& session, const TiffInfo& t, Bitmap& bitmap) {
  TIFF* tif = session.Handle();
  PixelFormat format = PixelFormat::Grey8;
  switch (t.layout) {
    case Layout::Bilevel: format = PixelFormat::Bilevel; break;
    case Layout::Grey: format = t.bits == 16 ? PixelFormat::Grey16 : PixelFormat::Grey8; break;
    case Layout::RGB: format = t.bits == 16 ? PixelFormat::Rgb48 : PixelFormat::Rgb24; break;
    case Layout::Palette: format = PixelFormat::Palette8; break;
    default: format = PixelFormat::Rgb24; break;
  }
  AllocateOrThrow(bitmap, static_cast<int>(t.width), static_cast<int>(t.height), format);

  if (t.layout == Layout::Palette) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) session.Fail("the TIFF palette is missing");
    // Only 2^bits colour-map entries are read; the remaining palette slots up to 256 are set to
    // black.
    const int count = 1 << t.bits;
    // Some writers store 8-bit values in the 16-bit colour map.
    bool eightBit = true;
    // If every entry is below 256 the map is taken as 8-bit values; otherwise the high byte is
    // used, so 65535 becomes 255.
    for (int i = 0; i < count; ++i) eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    const int shift = eightBit ? 0 : 8;
    for (int i = 0; i < 256; ++i)
      bitmap.SetPalette(i, i < count ? Rgb{static_cast<uint8_t>(blue[i] >> shift),
                                             static_cast<uint8_t>(green[i] >> shift),
                                             static_cast<uint8_t>(red[i] >> shift)}
                                       : Rgb{0, 0, 0});
  }
  Bitmap* alpha = t.alphaSample >= 0 ? &bitmap.AlphaChannel() : nullptr;
  const bool invert = t.photometric == PHOTOMETRIC_MINISWHITE;
  const int width = static_cast<int>(t.width);
  const size_t spp = t.samples;

  ForEachRow(session, t, [&](int y, const uint8_t* src) {
    uint8_t* dst = bitmap.GetScanLine(y);
    uint8_t* a = alpha ? alpha->GetScanLine(y) : nullptr;
    switch (t.layout) {
      case Layout::Bilevel: {
        // Bilevel rows are copied whole bytes at a time, inverted bytewise for white-is-zero: 10
        // pixels take 2 bytes.
        const size_t bytes = (static_cast<size_t>(width) + 7) / 8;
        for (size_t i = 0; i < bytes; ++i) dst[i] = invert ? static_cast<uint8_t>(~src[i]) : src[i];
        break;
      }
      case Layout::Palette:
      case Layout::Grey:
        if (t.bits < 8) {  // packed indices or levels, one sample per pixel
          // The first pixel sits in the highest bits. At 2 bits, perByte is 4 and top is 3, so
          // pixel 1 is shifted right by 4. A grey level of 2 scales to 2 * 255 / 3 = 170.
          const int perByte = 8 / t.bits, top = (1 << t.bits) - 1;
          for (int x = 0; x < width; ++x) {
            const int v = (src[x / perByte] >> ((perByte - 1 - x % perByte) * t.bits)) & top;
            if (t.layout == Layout::Palette) dst[x] = static_cast<uint8_t>(v);
            else dst[x] = static_cast<uint8_t>((invert ? top - v : v) * 255 / top);
          }
        } else if (t.bits == 8) {
          for (int x = 0; x < width; ++x) {
            // Sample 0 is the grey level or index; alpha is copied from its own sample and divided
            // out of the colour before any inversion.
            uint8_t v = src[x * spp];
            if (a) {
              a[x] = src[x * spp + t.alphaSample];
              if (t.associatedAlpha) v = Unpremultiply<uint8_t>(v, a[x], 255);
            }
            // Palette indices are never inverted; only grey levels are.
            dst[x] = t.layout == Layout::Grey && invert ? static_cast<uint8_t>(255 - v) : v;
          }
        } else {
          for (int x = 0; x < width; ++x) {
            uint16_t v = LoadSample<uint16_t>(src, x * spp);
            if (a) {
              const uint16_t a16 = LoadSample<uint16_t>(src, x * spp + t.alphaSample);
              // The alpha channel is 8-bit, so a 16-bit alpha keeps its high byte, while the
              // colour is unpremultiplied with the full 16-bit value.
              a[x] = static_cast<uint8_t>(a16 >> 8);
              if (t.associatedAlpha) v = Unpremultiply<uint16_t>(v, a16, 65535);
            }
            if (invert) v = static_cast<uint16_t>(65535 - v);
            std::memcpy(dst + 2 * x, &v, 2);
          }
        }
        break;
      case Layout::RGB:
        for (int x = 0; x < width; ++x) {
          if (t.bits == 8) {
            const uint8_t* p = src + x * spp;
            if (a) a[x] = p[t.alphaSample];
            // -1 tells StoreRGB8 not to divide, used when there is no alpha or it is unassociated.
            StoreRGB8(dst, x, p[0], p[1], p[2], a && t.associatedAlpha ? a[x] : -1);
          } else {
            uint16_t rgb[3] = {LoadSample<uint16_t>(src, x * spp), LoadSample<uint16_t>(src, x * spp + 1),
                               LoadSample<uint16_t>(src, x * spp + 2)};
            if (a) {
              const uint16_t a16 = LoadSample<uint16_t>(src, x * spp + t.alphaSample);
              a[x] = static_cast<uint8_t>(a16 >> 8);
              if (t.associatedAlpha)
                for (uint16_t& c : rgb) c = Unpremultiply<uint16_t>(c, a16, 65535);
            }
            std::memcpy(dst + 6 * x, rgb, 6);  // Rgb48 holds red, green, blue
          }
        }
        break;
      case Layout::CMYK:
        for (int x = 0; x < width; ++x) {
          const uint8_t* p = src + x * spp;
          // CMYK to RGB without a profile: each channel is (255 - ink) * (255 - K) / 255, rounded.
          // C = 0, K = 128 gives (255 * 127 + 127) / 255 = 127.
          const int k = 255 - p[3];
          uint8_t rgb[3];
          for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>(((255 - p[c]) * k + 127) / 255);
          if (a) {
            a[x] = p[t.alphaSample];
            if (t.associatedAlpha)
              for (uint8_t& c : rgb) c = Unpremultiply<uint8_t>(c, a[x], 255);
          }
          // Stored blue, green, red like the other 24-bit rows.
          dst[3 * x] = rgb[2];
          dst[3 * x + 1] = rgb[1];
          dst[3 * x + 2] = rgb[0];
        }
        break;
      case Layout::ViaRGBA: break;
    }
  });
  // Clears the alpha channel's Full flag; WriteTiff reads that flag through Full() to decide
  // whether to write alpha.
  if (alpha) alpha->SetFull(false);
}

// Calls TIFFRGBAImageEnd on destruction only once Begin has succeeded, including when Fail or an
// exception leaves ReadViaRGBA early.
struct RGBAImage {
  TIFFRGBAImage image{};
  bool started = false;
  ~RGBAImage() {
    if (started) TIFFRGBAImageEnd(&image);
  }
};

// Everything else libtiff can turn into RGBA: YCbCr, CIE Lab, other bit depths, odd ink sets.
// It stops at the first damaged strip or tile instead of leaving it blank.
void ReadViaRGBA(const TiffSession& session, const TiffInfo& t, Bitmap& bitmap) {
  TIFF* tif = session.Handle();
  // libtiff writes its reason for refusing the layout here, and it is quoted in the thrown error.
  char message[1024] = "";
  RGBAImage rgba;
  if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&rgba.image, tif, 1, message))
    throw CodecError(std::string("unsupported TIFF layout (") + message + ")");
  rgba.started = true;
  // Asks for row 0 at the top, so the raster rows map straight to scan lines.
  rgba.image.req_orientation = ORIENTATION_TOPLEFT;
  // One packed 32-bit value per pixel, unpacked with TIFFGetR, TIFFGetG, TIFFGetB and TIFFGetA.
  std::vector<uint32_t> raster(static_cast<size_t>(t.width) * t.height);
  if (!TIFFRGBAImageGet(&rgba.image, raster.data(), t.width, t.height)) session.Fail("corrupt TIFF data");

  AllocateOrThrow(bitmap, static_cast<int>(t.width), static_cast<int>(t.height), PixelFormat::Rgb24);
  // The RGBA interface hands out premultiplied colours whenever there is alpha.
  Bitmap* alpha = rgba.image.alpha ? &bitmap.AlphaChannel() : nullptr;
  for (uint32_t y = 0; y < t.height; ++y) {
    uint8_t* dst = bitmap.GetScanLine(static_cast<int>(y));
    uint8_t* a = alpha ? alpha->GetScanLine(static_cast<int>(y)) : nullptr;
    const uint32_t* src = raster.data() + static_cast<size_t>(y) * t.width;
    for (uint32_t x = 0; x < t.width; ++x) {
      // Alpha is stored first so StoreRGB8 can divide the premultiplied colour by it.
      if (a) a[x] = static_cast<uint8_t>(TIFFGetA(src[x]));
      StoreRGB8(dst, x, static_cast<uint8_t>(TIFFGetR(src[x])), static_cast<uint8_t>(TIFFGetG(src[x])),
                static_cast<uint8_t>(TIFFGetB(src[x])), a ? a[x] : -1);
    }
  }
  if (alpha) alpha->SetFull(false);
}

// Sets dpiX and dpiY only when both resolutions are present, the unit is not "none" and each value
// lies strictly between 0 and 1e6; the negated test also rejects NaN.
void ReadResolution(TIFF* tif, FileInfo& params) {
  float x = 0, y = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)) return;
  if (unit == RESUNIT_NONE || !(x > 0 && x < 1e6f) || !(y > 0 && y < 1e6f)) return;
  // Per-centimetre values are scaled to inches: 118.11 per cm gives 300 dpi.
  const long double perInch = unit == RESUNIT_CENTIMETER ? 2.54L : 1.0L;
  params.dpiX = static_cast<int>(Round(x * perInch));
  params.dpiY = static_cast<int>(Round(y * perInch));
}

// The embedded profile of a picture whose samples it describes as read: RGB, grey or a palette
// of RGB colours. CMYK is turned into RGB here without one, so its profile is left out.
void ReadProfile(TIFF* tif, FileInfo& params) {
  uint16_t photometric = 0;
  // Needs an explicit photometric tag; a picture whose photometric Inspect guessed gets no
  // profile.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return;
  if (photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_MINISBLACK && photometric != PHOTOMETRIC_MINISWHITE &&
      photometric != PHOTOMETRIC_PALETTE)
    return;
  uint32_t size = 0;
  const uint8_t* profile = nullptr;
  if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &profile) && profile && size > 0)
    params.iccProfile.assign(profile, profile + size);
}

}  // namespace

// The order matters. Inspect comes before StartDecoding so tag warnings are ignored.
// DecodingWarnings runs after the pixels and throws when the data ended early, so in that case
// resolution and profile are never set.
void ReadTiff(std::span<const uint8_t> data, Bitmap& bitmap, FileInfo& params, const ReadOptions&) {
  TiffSession session(data);
  const TiffInfo info = Inspect(session.Handle());
  session.StartDecoding();
  if (info.layout == Layout::ViaRGBA) ReadViaRGBA(session, info, bitmap);
  else ReadNative(session, info, bitmap);
  params.loadWarning = session.DecodingWarnings();
  ReadResolution(session.Handle(), params);
  ReadProfile(session.Handle(), params);
  params.fileType = "TIFF";
}

}  // namespace mondoray
