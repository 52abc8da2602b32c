#pragma once
// ToneCurves' window: draws the curve editor's graph antialiased and hands the mouse to it.

#include <QWidget>
#include <functional>

#include "curves/curve_editor.h"

class QPainter;

namespace mondoray {

class CurveControl : public QWidget {
  Q_OBJECT

 public:
  CurveControl(ToneCurveEditor& editor, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {300, 300}; }

  // Told after every change of the curve's shape (the dialog refreshes the live preview).
  std::function<void()> OnChangeCurve;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The parts of a paint, in their order.
  void DrawGrid(QPainter& painter);
  void DrawCurve(QPainter& painter, CurveChannel channel);
  void DrawPoints(QPainter& painter, CurveChannel channel);
  void DrawFocusRing(QPainter& painter);
  void DrawLabels(QPainter& painter);
  void CurveChanged();
  // Ends a drag whose release never came.
  void EndLostDrag();

  ToneCurveEditor& editor_;
};

}  // namespace mondoray
