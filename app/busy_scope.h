#pragma once
// Every command that changes the picture runs inside one BusyScope: the wait cursor shows and no
// user input reaches any window while the work runs (progress still repaints). All of it is
// undone when the scope ends, by return or by exception. The scope owns the busy state; the
// window listens to it, disables every command meanwhile and lets a request to close wait.

#include <QObject>

namespace mondoray {

// Swallows user input while installed on the application.
class InputBlocker : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class BusyState : public QObject {
  Q_OBJECT

 public:
  bool Busy() const { return busy_; }

 signals:
  // After a scope began or ended.
  void Changed(bool busy);

 private:
  friend class BusyScope;
  friend class BusyDialogScope;
  void AllowInput(bool allow);

  bool busy_ = false;
  InputBlocker blocker_;
};

class BusyScope {
 public:
  explicit BusyScope(BusyState& state);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  BusyState& state_;
};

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
