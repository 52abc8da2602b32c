#pragma once

#include "imagefiles/codec.h"

namespace mondoray {

// Enhanced metafiles: converted to SVG by libemf2svg and rendered by librsvg on white at the
// picture frame's size at 96 dpi (ie24RGB).
ImageCodec EmfCodec();

}  // namespace mondoray
