/*
 * Builds the view's 1-bit selection mask at the picture's size and raises a selection change.
 */
#include "engine/image_view.h"

#include <algorithm>

namespace mondoray {

void BitmapView::SelectRect(int x1, int y1, int x2, int y2) {
  // Reallocating drops any earlier selection. Corners are ordered and clipped, and a rectangle
  // wholly outside leaves the mask empty.
  mask_.AllocateBits(bitmap_.Width(), bitmap_.Height(), 1);
  selecting_ = true;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, bitmap_.Width() - 1);
  y2 = std::min(y2, bitmap_.Height() - 1);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) mask_.SetPixel(x, y, 1);
  Changed(ViewChange::Selection);
}

void BitmapView::Deselect() {
  mask_.AllocateBits(bitmap_.Width(), bitmap_.Height(), 1);
  selecting_ = false;
  Changed(ViewChange::Selection);
}

}  // namespace mondoray
