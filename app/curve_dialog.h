#pragma once
// TfmRGBKurve ("RGB Kurve"): the master tone curve of the picture, shown live on the main view
// while the dialog is open.

#include <QDialog>
#include <functional>

#include "app/curve_preview.h"
#include "curves/curve_editor.h"
#include "curves/rgb_curves.h"

namespace mondoray {

class CurveControl;
class ImageView;

class CurveDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CurveDialog(QWidget* parent = nullptr);

  // From the identity curve: registers the live preview on view, runs the dialog through exec,
  // on OK applies the curve to proc's picture (through its selection), and unregisters the
  // preview on every way out, exceptions included. The modal result.
  int ShowEx(ImageView& view, TImageProc& proc, const std::function<int(QDialog&)>& exec);

  TRGBCurves& Curves() { return curves_; }
  TRGBCurvesEditor& Editor() { return editor_; }
  CurvePreview& Preview() { return preview_; }
  CurveControl& Control() { return *control_; }

 private:
  void ApplyCurves(TIEBitmap& bitmap, const TIEMask* mask, const TEditedRect& rect, bool useMask) const;

  TRGBCurves curves_;
  TRGBCurvesEditor editor_{curves_};
  CurvePreview preview_;
  CurveControl* control_;
};

}  // namespace mondoray
