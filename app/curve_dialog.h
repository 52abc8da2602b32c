#pragma once
// The tone-curve dialog ("RGB Kurve"): the master tone curve of the picture. The window shows it live on
// the main view while the dialog is open.

#include <QDialog>

#include "curves/curve_editor.h"
#include "curves/tone_curves.h"

namespace mondoray {

class CurveControl;

class CurveDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CurveDialog(QWidget* parent = nullptr);

  // Readies the dialog for a showing: the identity curve. The caller then shows it modally.
  void Prepare();

  ToneCurves& Curves() { return curves_; }
  CurveControl& Control() { return *control_; }

 private:
  ToneCurves curves_;
  ToneCurveEditor editor_{curves_};
  CurveControl* control_;
};

}  // namespace mondoray
