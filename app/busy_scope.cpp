#include "app/busy_scope.h"

#include <QApplication>
#include <QEvent>

#include "engine/large_buffer.h"

namespace mondoray {

bool InputBlocker::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

void BusyState::AllowInput(bool allow) {
  if (allow) {
    qApp->removeEventFilter(&blocker_);
    QApplication::restoreOverrideCursor();
  } else {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(&blocker_);
  }
}

BusyScope::BusyScope(BusyState& state) : state_(state) {
  state_.busy_ = true;
  state_.AllowInput(false);
  emit state_.Changed(true);
}

BusyScope::~BusyScope() {
  state_.AllowInput(true);
  state_.busy_ = false;
  emit state_.Changed(false);
  // The buffers kept for the next operation go back to the system between commands.
  ReleaseKeptLargeBuffers();
}

BusyDialogScope::BusyDialogScope(BusyState& state) : state_(state) { state_.AllowInput(true); }

BusyDialogScope::~BusyDialogScope() { state_.AllowInput(false); }

}  // namespace mondoray
