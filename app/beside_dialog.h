#pragma once
// A dialog that stays beside the main window while the view shows its preview: not modal, so the
// view can be zoomed and panned meanwhile, placed at the window's right the first time it shows,
// or over the window's right edge where the screen has no room beside it.

#include <QDialog>

namespace mondoray {

class BesideDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BesideDialog(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool placed_ = false;
};

}  // namespace mondoray
