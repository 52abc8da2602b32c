#pragma once

#include <cstdint>
#include <span>

#include "imagefiles/codec.h"

namespace mondoray {

// Windows metafiles, drawn on white at the picture's own size (a placeable file's bounding box
// at 96 dpi) as PixelFormat::Rgb24. Read by the metafile module.
ImageCodec WmfCodec();

// A placeable file starts with this key and a header of this size before the metafile proper.
inline constexpr uint32_t kWmfPlaceableKey = 0x9AC6CDD7;
inline constexpr size_t kWmfPlaceableSize = 22;

bool SniffWmf(std::span<const uint8_t> head);

}  // namespace mondoray
