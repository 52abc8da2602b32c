#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// GIF through giflib: the first frame, placed on the logical screen, as PixelFormat::Palette8; its transparent
// colour and any screen area it leaves uncovered become the alpha channel.
ImageCodec GifCodec();

}  // namespace mondoray
