/*
 * WriteTiff encodes a picture as a deflate-compressed TIFF in memory. It first picks the channels
 * to save and a pixel format TIFF readers take, converting a copy when needed. The session then
 * gets the tags, and rows are reshaped into file order and written one scanline at a time. After
 * Finish closes the session, Exif may be added to the complete bytes, which then go to path in one
 * write. It returns 1 for single-channel grey or bilevel output and 3 for palette or RGB.
 */
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/cancel.h"
#include "imagefiles/codec.h"
#include "imagefiles/exif_block.h"
#include "imagefiles/save_channels.h"
#include "imagefiles/xmp_packet.h"
#include "modules/tiff/tiff_session.h"

namespace mondoray {

int WriteTiff(const std::string& path, const Bitmap& picture, const FileInfo& params, const WriteOptions& options) {
  Bitmap channelCopy;
  const Bitmap& source = PictureForChannels(picture, options.channels, channelCopy);
  // PixelFormat::Bilevel and PixelFormat::Palette8 cannot carry an extra sample in readers' eyes; with real transparency they
  // are written as grey or RGB with alpha so nothing is lost.
  const Bitmap* alphaSource = source.AlphaChannelIfAny();
  // Alpha counts only when the channel exists and is not marked Full.
  const bool hasAlpha = alphaSource && !alphaSource->Full();
  PixelFormat target = source.Format();
  switch (target) {
    case PixelFormat::Bilevel: target = hasAlpha ? PixelFormat::Grey8 : PixelFormat::Bilevel; break;
    case PixelFormat::Palette8: target = hasAlpha ? PixelFormat::Rgb24 : PixelFormat::Palette8; break;
    case PixelFormat::Grey8: case PixelFormat::Grey16: case PixelFormat::Rgb24: case PixelFormat::Rgb48: break;
    // Any other format is converted to Rgb24.
    default: target = PixelFormat::Rgb24; break;
  }
  Bitmap converted;
  const Bitmap* image = &source;
  if (target != source.Format()) {
    converted.Assign(source);
    converted.SetPixelFormat(target);
    image = &converted;
  }
  // Bilevel and Palette8 targets are kept only when there is no real alpha, so they never write
  // one.
  const Bitmap* alpha = target == PixelFormat::Bilevel || target == PixelFormat::Palette8 ? nullptr : image->AlphaChannelIfAny();

  const int width = image->Width(), height = image->Height();
  const bool wide = target == PixelFormat::Grey16 || target == PixelFormat::Rgb48;
  const uint16_t bits = target == PixelFormat::Bilevel ? 1 : wide ? 16 : 8;
  const uint16_t colorSamples = target == PixelFormat::Rgb24 || target == PixelFormat::Rgb48 ? 3 : 1;
  const uint16_t samples = static_cast<uint16_t>(colorSamples + (alpha ? 1 : 0));
  const uint16_t photometric = target == PixelFormat::Palette8 ? PHOTOMETRIC_PALETTE
                               : colorSamples == 3 ? PHOTOMETRIC_RGB
                                                   : PHOTOMETRIC_MINISBLACK;

  // Encoded in memory and written in one go, so that the temporary file is complete or empty.
  std::vector<uint8_t> file;
  TiffSession session(file);
  TIFF* tif = session.Handle();
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  // Differencing helps continuous tones; indices and single bits gain nothing from it.
  if (target != PixelFormat::Bilevel && target != PixelFormat::Palette8) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  if (alpha) {
    // Alpha is written unassociated, with colour left undivided.
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (target == PixelFormat::Palette8) {
    std::vector<uint16_t> red(256), green(256), blue(256);
    for (int i = 0; i < 256; ++i) {
      const Rgb c = image->GetPalette(i);
      // Multiplying by 257 spreads 8 bits over 16: 255 becomes 65535 and 128 becomes 32896, which
      // the reader's high-byte shift turns back into 128.
      red[i] = static_cast<uint16_t>(c.r * 257);
      green[i] = static_cast<uint16_t>(c.g * 257);
      blue[i] = static_cast<uint16_t>(c.b * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  }
  if (params.dpiX > 0 && params.dpiY > 0) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(params.dpiX));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(params.dpiY));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  // libtiff picks the rows per strip from the fields set above.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  const std::string xmp = SavedXmpPacket(params.xmpData, width, height, params.iccConverted);
  // An empty XMP packet writes no tag.
  if (!xmp.empty()) TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<uint32_t>(xmp.size()), xmp.data());

  const size_t sampleBytes = wide ? 2 : 1;
  // Bilevel packs 8 pixels a byte, so 10 pixels take 2 bytes; Rgb48 with alpha takes 10 * 4 * 2 =
  // 80 bytes for 10 pixels.
  const size_t rowBytes = target == PixelFormat::Bilevel ? (static_cast<size_t>(width) + 7) / 8
                                         : static_cast<size_t>(width) * samples * sampleBytes;
  std::vector<uint8_t> row(rowBytes);
  for (int y = 0; y < height; ++y) {
    // Cancellation is checked every kCancelRows rows, starting at row 0.
    if (y % kCancelRows == 0) ThrowIfCancelled();
    const uint8_t* src = image->GetScanLine(y);
    const uint8_t* a = alpha ? alpha->GetScanLine(y) : nullptr;
    // Without alpha, only Rgb24 needs rearranging: grey, bilevel, palette and Rgb48 rows are
    // copied as they are.
    if (!a && target != PixelFormat::Rgb24) {
      std::memcpy(row.data(), src, rowBytes);  // the buffer's row already has the file's layout
    } else {
      for (int x = 0; x < width; ++x) {
        uint8_t* d = row.data() + static_cast<size_t>(x) * samples * sampleBytes;
        if (target == PixelFormat::Rgb24) {  // stored blue, green, red
          d[0] = src[3 * x + 2];
          d[1] = src[3 * x + 1];
          d[2] = src[3 * x];
        } else {
          std::memcpy(d, src + static_cast<size_t>(x) * colorSamples * sampleBytes, colorSamples * sampleBytes);
        }
        if (a && wide) {
          // The 8-bit alpha is widened by 257 for 16-bit samples and placed after the colour
          // samples.
          const uint16_t a16 = static_cast<uint16_t>(a[x] * 257);
          std::memcpy(d + colorSamples * 2, &a16, 2);
        } else if (a) {
          d[colorSamples] = a[x];
        }
      }
    }
    // Rows must be written in order from 0, as TIFFWriteScanline expects.
    if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) session.Fail("writing the TIFF failed");
  }
  // Finish must come first so that TiffWithExif works on the complete file.
  session.Finish();
  if (params.hasExif) {
    // The camera's tags where they can go; a file without them is still the picture whole.
    std::vector<uint8_t> withExif = TiffWithExif(file, params.exifData, width, height, params.iccConverted);
    // An empty result leaves the file without Exif.
    if (!withExif.empty()) file = std::move(withExif);
  }
  WriteBytes(path, file);
  return colorSamples == 1 && target != PixelFormat::Palette8 ? 1 : 3;
}

}  // namespace mondoray
