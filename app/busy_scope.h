#pragma once
// Every command that changes the picture runs inside one BusyScope: the image commands (and all
// others) are disabled, the wait cursor shows, no user input reaches any window while the work
// runs (progress still repaints), and a request to close waits until the work ends. All of it is
// undone when the scope ends, by return or by exception.

#include <QObject>

namespace mondoray {

class MainWindow;

class BusyScope {
 public:
  explicit BusyScope(MainWindow& window);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

  // What ImageLoaded becomes when the scope ends; by default what it was when it began.
  void SetImageLoadedAfter(bool loaded) { loadedAfter_ = loaded; }

 private:
  MainWindow& window_;
  bool loadedAfter_;
};

// Inside a busy scope, a dialog the user works in (the optimisation preview, say): input and the
// normal cursor come back for its lifetime, while the commands stay disabled and a request to
// close still waits for the command to end.
class BusyDialogScope {
 public:
  explicit BusyDialogScope(MainWindow& window);
  ~BusyDialogScope();
  BusyDialogScope(const BusyDialogScope&) = delete;
  BusyDialogScope& operator=(const BusyDialogScope&) = delete;

 private:
  MainWindow& window_;
};

// Swallows user input while installed on the application.
class InputBlocker : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace mondoray
