#pragma once
// TfmRGBKurve ("RGB Kurve"): the master tone curve of the picture. The window shows it live on
// the main view while the dialog is open.

#include <QDialog>

#include "curves/curve_editor.h"
#include "curves/rgb_curves.h"

namespace mondoray {

class CurveControl;

class CurveDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CurveDialog(QWidget* parent = nullptr);

  // Readies the dialog for a showing: the identity curve. The caller then shows it modally.
  void Prepare();

  TRGBCurves& Curves() { return curves_; }
  CurveControl& Control() { return *control_; }

 private:
  TRGBCurves curves_;
  TRGBCurvesEditor editor_{curves_};
  CurveControl* control_;
};

}  // namespace mondoray
