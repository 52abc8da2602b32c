#pragma once
// The about box: the product, its version and its maker.

#include <QDialog>

namespace mondoray {

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace mondoray
