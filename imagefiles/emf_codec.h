#pragma once

#include <cstdint>
#include <span>

#include "imagefiles/codec.h"

namespace mondoray {

// Enhanced metafiles, drawn on white at the picture frame's size at 96 dpi (PixelFormat::Rgb24). Read by
// the metafile module.
ImageCodec EmfCodec();

inline constexpr size_t kEmfHeaderSize = 88;

bool SniffEmf(std::span<const uint8_t> head);

}  // namespace mondoray
