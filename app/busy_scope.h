#pragma once
// Every command that changes the picture runs inside one BusyScope: the wait cursor shows and no
// user input reaches any window while the work runs (progress still repaints), except Esc and the
// cancel button, which ask the work to stop. All of it is undone when the scope ends, by return
// or by exception. The scope owns the busy state; the window listens to it, disables every
// command meanwhile and lets a request to close wait.

#include <QObject>
#include <QTimer>
#include <functional>

#include "engine/cancel.h"

class QWidget;

namespace mondoray {

// Swallows user input while installed on the application; Esc raises OnCancel instead, and the
// cancel button gets its clicks.
class InputBlocker : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::function<void()> OnCancel;
  QWidget* cancelButton = nullptr;
};

class BusyState : public QObject {
  Q_OBJECT

 public:
  BusyState();
  bool Busy() const { return busy_; }

  // The running command's work stops at its next row band and everything it changed goes back.
  void RequestCancel() { cancel_.Request(); }
  const CancelFlag& Cancel() const { return cancel_; }
  // A button that asks to cancel: shown (through show) while a command has run longer than a
  // moment.
  void SetCancelButton(QWidget* button, std::function<void(bool visible)> show);

 signals:
  // After a scope began or ended.
  void Changed(bool busy);

 private:
  friend class BusyScope;
  friend class BusyDialogScope;
  void AllowInput(bool allow);
  void ShowCancelButton(bool visible);

  bool busy_ = false;
  InputBlocker blocker_;
  CancelFlag cancel_;
  std::function<void(bool)> showCancelButton_;
  QTimer showCancel_;
};

class BusyScope {
 public:
  explicit BusyScope(BusyState& state);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  BusyState& state_;
  CancelScope cancelScope_;
};

// Inside a busy scope, runs work on another thread (which obeys cancel) while this one goes on
// handling events, for work that reports no progress; returns when it ends and rethrows what it
// threw.
void RunBesideEvents(const CancelFlag& cancel, const std::function<void()>& work);

// Inside a busy scope, a dialog the user works in (the optimisation preview, say): input and the
// normal cursor come back for its lifetime, while the state stays busy.
class BusyDialogScope {
 public:
  explicit BusyDialogScope(BusyState& state);
  ~BusyDialogScope();
  BusyDialogScope(const BusyDialogScope&) = delete;
  BusyDialogScope& operator=(const BusyDialogScope&) = delete;

 private:
  BusyState& state_;
};

}  // namespace mondoray
