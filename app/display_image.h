#pragma once
// A small picture as a QImage for a label or a pane; the view keeps its own large-buffer copy.

#include <QImage>

#include "engine/bitmap.h"
#include "engine/display_rows.h"

namespace mondoray {

// Null for an empty picture or one of a format the screen cannot show.
inline QImage DisplayImage(const Bitmap& picture) {
  if (picture.IsEmpty() || !CanDisplay(picture.Format())) return {};
  QImage image(picture.Width(), picture.Height(), QImage::Format_BGR888);
  for (int y = 0; y < picture.Height(); ++y) DisplayRowBGR(picture, y, image.scanLine(y));
  return image;
}

}  // namespace mondoray
