#pragma once
// Colour management at the edge: a picture read with an embedded profile other than sRGB is
// converted to sRGB once, right after reading (Little CMS, relative colorimetric with black-point
// compensation); everything after it works in sRGB and knows nothing of the profile.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "imagefiles/file_info.h"

namespace mondoray {

// Converts bitmap (PixelFormat::Rgb24, PixelFormat::Rgb48, PixelFormat::Grey8, PixelFormat::Grey16 or PixelFormat::Palette8) from params.iccProfile to sRGB,
// unless there is no profile, the reader converted already (iccConverted) or the profile
// behaves as sRGB: then not a byte changes. A profile that cannot be used (damaged, or of a
// colour space the picture is not in) leaves the pixels as read and adds a warning to
// params.loadWarning. Sets iccConverted when it converted.
void ConvertToSrgb(Bitmap& bitmap, FileInfo& params);

// Rows of PixelFormat::Rgb24 pixels from a curves-and-matrix RGB profile (Adobe RGB, Display P3, most
// cameras') to sRGB by tables, agreeing with Little CMS within a level: for readers that convert
// rows while they decode the next ones.
class SrgbRowConverter {
 public:
  // Null when icc is not such a profile (the load then converts through Little CMS) or behaves
  // as sRGB (nothing to do).
  static std::unique_ptr<SrgbRowConverter> For(std::span<const uint8_t> icc);
  virtual ~SrgbRowConverter() = default;
  // One row of blue, green, red bytes, in place.
  virtual void Row(uint8_t* row, int width) const = 0;
};

// For readers of more than 8 bits a sample, which convert before reducing: converts rows of
// interleaved R, G, B 16-bit samples (0..65535) in place from icc to sRGB. stride counts
// samples. Returns false, with the reason in problem and the samples untouched, when the profile
// cannot be used; true (nothing done) when it behaves as sRGB.
bool ConvertRgb16ToSrgb(std::span<const uint8_t> icc, uint16_t* samples, int width, int height, size_t stride,
                        std::string& problem);

// An ICC profile for a coded colour description (ITU-T H.273 colour_primaries and
// transfer_characteristics, as HEIF's nclx box carries them). Empty when it describes sRGB or
// leaves the colours unspecified. PQ (16) and HLG (18) get curves that clip at SDR white, and
// set hdr.
std::vector<uint8_t> ProfileFromNclx(int primaries, int transfer, bool& hdr);

// An ICC profile for a PNG's cHRM chunk (white, red, green and blue x, y; null when absent) and
// gAMA chunk (the file gamma, e.g. 0.45455; 0 when absent). Empty when they describe sRGB: a
// gamma of 1/2.2 with sRGB's chromaticities or none is the fallback the sRGB standard asks
// encoders to write, and is read as sRGB.
std::vector<uint8_t> ProfileFromPngChunks(const double* chromaticities, double gamma, bool grey);

}  // namespace mondoray
