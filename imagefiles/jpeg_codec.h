#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imagefiles/codec.h"

namespace mondoray {

// JPEG through libjpeg-turbo. Reads grey -> PixelFormat::Grey8, colour -> PixelFormat::Rgb24, CMYK and YCCK (Adobe's
// inverted values or plain ones) -> PixelFormat::Rgb24, baseline and progressive; a stream that ends before
// its end-of-image marker is refused rather than filled with grey. The EXIF block, its thumbnail
// and the densities go into the parameters, and the EXIF orientation is applied to the pixels;
// so do the ICC profile (APP2 chunks; not for CMYK, whose conversion here knows none), the XMP
// packet with its extension parts (APP1) and the IPTC records (APP13).
// Writes grey formats as one-component JPEG and all others as YCbCr at jpegQuality, with an
// APP1 EXIF block (orientation 1, exifThumbnail as thumbnail unless too large for the segment)
// when hasExif is set, then the XMP (set right for the saved picture) and the IPTC
// records; never a profile: the output is sRGB.
ImageCodec JpegCodec();

// The whole JPEG stream of image at quality (clamped to 1..100), with a JFIF density when both
// densities are known and, when exifTiff is not empty, an APP1 segment "Exif\0\0" + exifTiff.
std::vector<uint8_t> EncodeJpeg(const Bitmap& image, int quality, int dpiX = 0, int dpiY = 0,
                                std::span<const uint8_t> exifTiff = {});

// Test seam: whether grey pictures are encoded in parallel bands (the default where the
// processor allows) rather than by libjpeg alone; both give the same bytes.
void UseGreyJpegBands(bool use);

}  // namespace mondoray
