#include "app/preview_pane.h"

#include <QPainter>
#include <cmath>

#include "app/display_image.h"
#include "app/guarded.h"

namespace mondoray {

PreviewPane::PreviewPane(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewPane::SetPicture(const Bitmap& picture) {
  image_ = DisplayImage(picture);
  update();
}

QRectF PreviewPane::PictureRect() const {
  if (image_.isNull()) return {};
  // One picture pixel per device pixel, unless that would not fit.
  QSizeF size = QSizeF(image_.size()) / devicePixelRatioF();
  if (size.width() > width() || size.height() > height()) size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
  // Whole device pixels, so that a 1:1 picture is not resampled by the offset.
  const qreal ratio = devicePixelRatioF();
  const QPointF at(std::floor((width() - size.width()) / 2 * ratio) / ratio,
                   std::floor((height() - size.height()) / 2 * ratio) / ratio);
  return QRectF(at, size);
}

void PreviewPane::paintEvent(QPaintEvent*) {
  Guarded([&] {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));  // the preview lies on the dialog's face
    if (image_.isNull()) return;
    const QRectF target = PictureRect();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != QSizeF(image_.size()) / devicePixelRatioF());
    painter.drawImage(target, image_);
  });
}

}  // namespace mondoray
