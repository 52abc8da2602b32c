#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// Windows icons: the largest image of the file, a bitmap with its AND mask as alpha or a PNG.
ImageCodec IcoCodec();

}  // namespace mondoray
