#include "app/busy_scope.h"

#include <QApplication>
#include <QEvent>

#include "app/main_window.h"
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

BusyScope::BusyScope(MainWindow& window) : window_(window), loadedAfter_(window.ImageLoaded()) {
  window_.EnterBusy();
}

BusyScope::~BusyScope() {
  window_.LeaveBusy(loadedAfter_);
  // The buffers kept for the next operation go back to the system between commands.
  ReleaseKeptLargeBuffers();
}

BusyDialogScope::BusyDialogScope(MainWindow& window) : window_(window) { window_.AllowInput(true); }

BusyDialogScope::~BusyDialogScope() { window_.AllowInput(false); }

}  // namespace mondoray
