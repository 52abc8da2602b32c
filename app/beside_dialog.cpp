/*
 * Places a non-modal dialog once, on its first show, 8 pixels right of the main window's frame,
 * pulled left and up or down into the screen's available area. The placed_ flag makes later shows
 * keep the place the user left it at.
 */
#include "app/beside_dialog.h"

#include <QScreen>
#include <algorithm>

namespace mondoray {

BesideDialog::BesideDialog(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);
}

void BesideDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (placed_ || !parentWidget()) return;
  placed_ = true;
  const QRect main = parentWidget()->window()->frameGeometry();
  QPoint at(main.right() + 8, main.top());
  if (const QScreen* s = parentWidget()->screen()) {
    const QRect room = s->availableGeometry();
    at.setX(std::min(at.x(), room.right() - frameGeometry().width()));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - frameGeometry().height())));
  }
  move(at);
}

}  // namespace mondoray
