#pragma once

#include "engine/bitmap.h"
#include "engine/image_proc.h"

namespace mondoray {

// The processor's image (the filtered result) becomes pcf % of itself and (100 - pcf) % of
// source (the image before the filter); a source of another size is scaled to the region by
// nearest-neighbour sampling.
void MergeIEBitmap(TImageProc& proc, const TIEBitmap& source, int pcf);

}  // namespace mondoray
