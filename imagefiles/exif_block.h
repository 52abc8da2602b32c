#pragma once
// The EXIF block (the TIFF structure an APP1 "Exif" segment carries), read and rebuilt with
// Exiv2. Nothing of Exiv2 leaks out of this pair of functions, its exceptions included.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mondoray {

struct ExifContents {
  int orientation = 1;             // the Orientation tag, 1 when absent or out of range
  std::vector<uint8_t> thumbnail;  // the second image directory's JPEG thumbnail, if any
};

// None when the block cannot be parsed or holds no tags: a broken block counts as no EXIF
// rather than making the image unreadable.
std::optional<ExifContents> ReadExifBlock(std::span<const uint8_t> tiff);

// The source block (may be empty or broken: then a fresh one) with Orientation 1, the pixel
// dimensions set to the written image's where the source had them, and the thumbnail
// replaced by thumbnailJpeg (removed when empty). Keeps the source's byte order and other tags;
// a block that would not fit into one JPEG segment loses its largest tags (Exiv2's rule, the
// thumbnail included) rather than the save failing. Throws CodecError when Exiv2 cannot write it.
// madeSrgb: the picture was converted to sRGB from its profile, so a colour space tag the source
// had says sRGB (ColorSpace 1, interoperability "R98").
std::vector<uint8_t> BuildExifBlock(std::span<const uint8_t> source, std::span<const uint8_t> thumbnailJpeg,
                                    int width, int height, bool madeSrgb = false);

// tiff (a whole TIFF file) with the EXIF tags of block added: the camera's tags into its first
// directory and an EXIF directory, orientation 1, the pixel dimensions of width x height where
// the block has them, no thumbnail. The file's own structure (size, samples, strips,
// resolution) stays as written. Empty when the tags cannot be added; the caller then keeps tiff.
std::vector<uint8_t> TiffWithExif(std::span<const uint8_t> tiff, std::span<const uint8_t> block, int width, int height,
                                  bool madeSrgb);

}  // namespace mondoray
