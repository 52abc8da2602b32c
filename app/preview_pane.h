#pragma once
// The optimise dialog's preview: the filtered copy shown pixel for pixel, centred in the pane, so
// that sharpening and local contrast are judged on the pixels they made. Only a picture larger
// than the pane is scaled down (smoothly) to fit. It takes no focus and no zoom: the keys stay
// with the dialog's sliders.

#include <QImage>
#include <QWidget>

#include "engine/bitmap.h"

namespace mondoray {

class PreviewPane : public QWidget {
 public:
  explicit PreviewPane(QWidget* parent = nullptr);

  // Shows a copy of picture (nothing for an empty one).
  void SetPicture(const Bitmap& picture);
  // Where the picture lies in the pane, in widget coordinates.
  QRectF PictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace mondoray
