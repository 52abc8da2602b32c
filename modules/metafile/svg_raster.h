#pragma once
// Rasterising an SVG document on white: the last step of the metafile readers.

#include <string_view>

#include "engine/bitmap.h"

namespace mondoray {

// Renders svg at its own size onto a white width x height picture (PixelFormat::Rgb24). Throws CodecError.
void RasteriseSvg(std::string_view svg, int width, int height, Bitmap& bitmap);

}  // namespace mondoray
