#pragma once

#include <cstdint>
#include <span>

#include "imagefiles/codec.h"

namespace mondoray {

// HEIF (HEVC-coded, .heic) and AVIF (AV1-coded) through libheif, read by the HEIF module: the
// primary picture with its crop, rotation and mirror applied, grids and overlays whole. 8-bit
// colour as PixelFormat::Rgb24, pictures whose every pixel is grey (monochrome coding) as PixelFormat::Grey8, 10 and 12
// bits reduced to 8 (converted to sRGB first when they carry a colour profile); alpha as the
// alpha channel. Not written.
ImageCodec HeifCodec();
ImageCodec AvifCodec();

// What the brands of a file's leading ftyp box (major and compatible) say it holds. An AVIF
// brand wins over the generic image brands an AVIF file lists too.
enum class HeifBrands { None, Avif, Hevc, OtherHeif };
HeifBrands BrandsOf(std::span<const uint8_t> head);

}  // namespace mondoray
