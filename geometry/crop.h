#pragma once
// Cropping the processor's image to the view's selection.

#include "engine/processor.h"

namespace mondoray {

// transparencyOnly false: the image becomes the selection's bounding rectangle; selected pixels
// keep their colour, unselected ones take the processor's background (and alpha 0 where alpha
// is involved); an alpha channel left fully opaque is removed.
// transparencyOnly true: the colours stay and the alpha channel takes the selection mask.
// Without an image nothing happens; without a selection the image stays as it is, but the
// view is still refreshed and the work reported finished.
void CropSel(Processor& proc, bool transparencyOnly);

}  // namespace mondoray
