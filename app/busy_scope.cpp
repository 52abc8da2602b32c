#include "app/busy_scope.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWidget>

#include <exception>
#include <thread>

#include "engine/large_buffer.h"

namespace mondoray {

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && OnCancel) OnCancel();
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
      return watched != cancelButton;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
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

// Long enough that a quick command shows no button flashing by.
constexpr int kShowCancelAfterMs = 400;

BusyState::BusyState() {
  blocker_.OnCancel = [this] { RequestCancel(); };
  showCancel_.setSingleShot(true);
  showCancel_.setInterval(kShowCancelAfterMs);
  connect(&showCancel_, &QTimer::timeout, this, [this] {
    if (busy_) ShowCancelButton(true);
  });
}

void BusyState::SetCancelButton(QWidget* button, std::function<void(bool)> show) {
  blocker_.cancelButton = button;
  showCancelButton_ = std::move(show);
  ShowCancelButton(false);
}

void BusyState::ShowCancelButton(bool visible) {
  if (showCancelButton_) showCancelButton_(visible);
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

BusyScope::BusyScope(BusyState& state) : state_(state), cancelScope_(&state.cancel_) {
  state_.cancel_.Clear();
  state_.showCancel_.start();
  state_.busy_ = true;
  state_.AllowInput(false);
  emit state_.Changed(true);
}

BusyScope::~BusyScope() {
  state_.showCancel_.stop();
  state_.ShowCancelButton(false);
  // Input that arrived since the work last let events in meets the blocker now, instead of
  // reaching the idle window as if given after the work.
  QCoreApplication::processEvents();
  state_.AllowInput(true);
  state_.busy_ = false;
  emit state_.Changed(false);
  // The buffers kept for the next operation go back to the system between commands.
  ReleaseKeptLargeBuffers();
}

void RunBesideEvents(const CancelFlag& cancel, const std::function<void()>& work) {
  QEventLoop loop;
  std::exception_ptr error;
  {
    std::jthread worker([&] {
      const CancelScope scope(&cancel);
      try {
        work();
      } catch (...) {
        error = std::current_exception();
      }
      // Queued: a quit before exec() has started still ends it.
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
  }
  if (error) std::rethrow_exception(error);
}

// The dialog's own buttons stop it; the cancel button has no work to stop meanwhile.
BusyDialogScope::BusyDialogScope(BusyState& state) : state_(state) {
  state_.showCancel_.stop();
  state_.ShowCancelButton(false);
  state_.AllowInput(true);
}

BusyDialogScope::~BusyDialogScope() {
  state_.AllowInput(false);
  state_.showCancel_.start();
}

}  // namespace mondoray
