/*
 * Shows the tone curve editor's graph in a widget and passes mouse, key and focus events to the
 * ToneCurveEditor, which holds the curve state and all geometry. The widget only converts events,
 * maps keys and cursor shapes, and paints what the editor computes: background, grid, then curve
 * and points in the layout's chosen order, focus ring and labels. Every change the editor reports
 * goes through CurveChanged, which repaints and calls OnChangeCurve. The editor is held by
 * reference, so it must outlive the control. Painting and input handlers run their bodies inside
 * Guarded.
 */
#include "app/curve_control.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/guarded.h"

namespace mondoray {

namespace {

QColor Colour(RgbColour c) {
  const Rgb rgb = RgbOf(c);
  return QColor(rgb.r, rgb.g, rgb.b);
}

Qt::PenStyle QtPenStyle(PenStyle style) {
  switch (style) {
    case PenStyle::Solid: return Qt::SolidLine;
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Clear: return Qt::NoPen;
  }
  // Reached only for a value outside the enumerators.
  return Qt::SolidLine;
}

}  // namespace

CurveControl::CurveControl(ToneCurveEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
  setObjectName(QStringLiteral("RGBCurves"));
  setAccessibleName(tr("Gradationskurve"));
  setAccessibleDescription(tr(
      "Bild auf/ab: Punkt wählen, Pfeiltasten: Punkt verschieben (mit Umschalt in Zehnerschritten), "
      "Einfg: Punkt einfügen, Entf: Punkt löschen"));
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::CrossCursor);
  setMouseTracking(true);
  // Qt skips erasing the background because paintEvent fills the whole rect first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The axis labels use a size in pixels, which does not change with the screen's font scaling.
  QFont labels(QStringLiteral("Times New Roman"));
  labels.setPixelSize(11);
  setFont(labels);
  // Any change to colours, sizes or options in the layout repaints the control.
  editor_.Layout().OnChangedLayout = [this] { update(); };
}

// The editor derives its screen mapping, grid and labels from this size. Qt sends a resize before
// the first show, so the size is known before the first paint.
void CurveControl::resizeEvent(QResizeEvent*) { editor_.SetSize(width(), height()); }

void CurveControl::paintEvent(QPaintEvent*) {
  Guarded([&] {
    QPainter painter(this);
    painter.fillRect(rect(), Colour(editor_.Layout().GraphBackColor()));
    // Without drawable geometry, only the background is painted.
    if (!editor_.Geometry().drawable) return;
    DrawGrid(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    // In Rgb mode the curve and points take the colours of channel All; any other mode uses its
    // own channel's colours.
    const CurveChannel channel = editor_.Curves().RGBMode() == CurveChannel::Rgb ? CurveChannel::All : editor_.Curves().RGBMode();
    // Whatever is drawn second lies on top.
    if (editor_.Layout().DrawPointOverCurves()) {
      DrawCurve(painter, channel);
      DrawPoints(painter, channel);
    } else {
      DrawPoints(painter, channel);
      DrawCurve(painter, channel);
    }
    if (hasFocus()) DrawFocusRing(painter);
    DrawLabels(painter);
  });
}

// Border and grid as crisp lines on whole pixels, the median line antialiased.
void CurveControl::DrawGrid(QPainter& painter) {
  const CurveLayout& layout = editor_.Layout();
  // The graph's edges are where the curve values 0 and 255 map to. Screen y grows downward, so top
  // is the mapping of 255.
  const double left = editor_.CurveToScreenX(0), right = editor_.CurveToScreenX(255);
  const double bottom = editor_.CurveToScreenY(0), top = editor_.CurveToScreenY(255);
  // Without antialiasing, lines on whole-pixel coordinates stay one sharp pixel wide.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Colour(layout.GraphBorderColor()), layout.GridLineSize()));
  painter.setBrush(Colour(layout.GraphBackColor()));
  painter.drawRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
  painter.setPen(QPen(Colour(layout.GridColor()), layout.GridLineSize(), QtPenStyle(layout.GridPenStyle())));
  for (int x : editor_.GridColumns()) painter.drawLine(QPointF(x, top), QPointF(x, bottom));
  for (int y : editor_.GridRows()) painter.drawLine(QPointF(left, y), QPointF(right, y));
  if (layout.ShowMedianLine()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Colour(layout.GridMedianLineColor()), layout.GridMedianLineSize(),
                        QtPenStyle(layout.GridMedianLinePenStyle())));
    // The diagonal from (0, 0) to (255, 255), which is the identity curve.
    painter.drawLine(QPointF(left, bottom), QPointF(right, top));
  }
}

void CurveControl::DrawCurve(QPainter& painter, CurveChannel channel) {
  const CurveLayout& layout = editor_.Layout();
  const std::vector<std::array<double, 2>> line = editor_.CurvePolyline();
  if (line.empty()) return;
  // Pixel indices to pixel centres for the antialiased pen.
  QPainterPath path(QPointF(line[0][0] + 0.5, line[0][1] + 0.5));
  for (size_t i = 1; i < line.size(); ++i) path.lineTo(line[i][0] + 0.5, line[i][1] + 0.5);
  QColor colour = Colour(layout.CurveColor(channel));
  // Only the curve's pen gets the layout's opacity.
  colour.setAlpha(layout.LineOpacity());
  painter.setPen(QPen(colour, layout.LineSize(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

void CurveControl::DrawPoints(QPainter& painter, CurveChannel channel) {
  const CurveLayout& layout = editor_.Layout();
  const CurvePointList& points = editor_.Curves().Points();
  const std::vector<std::array<double, 2>> centres = editor_.PointCentres();
  for (size_t i = 0; i < centres.size(); ++i) {
    QColor outline = Colour(layout.PointColor(channel)), fill = outline;
    int size = layout.PointSize(), lineSize = layout.LineSize();
    // A point with its own layout overrides colours and sizes for that point alone. Items are
    // looked up by the same index as the centres, and a missing item keeps the layout's values.
    if (const CurvePointItem* item = points.PointItem(static_cast<int>(i)); item && item->UseCustomLayout()) {
      outline = Colour(item->CustomOutlineColor());
      fill = Colour(item->CustomFillColor());
      size = item->CustomPointSize();
      lineSize = item->CustomLineSize();
    }
    // Opacity applies to the fill only; the outline stays opaque.
    fill.setAlpha(layout.PointOpacity());
    // Integer division: a size of 7 gives a radius of 3, so the circle is 6 pixels across.
    const double r = size / 2;
    painter.setPen(QPen(outline, lineSize));
    painter.setBrush(layout.PointFillStyle() == BrushStyle::Solid ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawEllipse(QRectF(centres[i][0] + 0.5 - r, centres[i][1] + 0.5 - r, 2 * r, 2 * r));
  }
}

// With the keyboard on the control, a ring shows which point the keys move.
void CurveControl::DrawFocusRing(QPainter& painter) {
  const std::vector<std::array<double, 2>> centres = editor_.PointCentres();
  const int current = editor_.Curves().Points().CurrentIdx();
  // No current point (-1) or an index beyond the centres draws no ring.
  if (current < 0 || current >= static_cast<int>(centres.size())) return;
  // Floating division here: a point size of 7 gives a ring radius of 6.5, 3 pixels outside the
  // point.
  const double r = editor_.Layout().PointSize() / 2.0 + 3;
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QPointF(centres[current][0] + 0.5, centres[current][1] + 0.5), r, r);
}

void CurveControl::DrawLabels(QPainter& painter) {
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font());
  // Capping the width at that of "255" stops a wider label from shifting further left than a
  // three-digit one.
  const int maxWidth = metrics.horizontalAdvance(QStringLiteral("255"));
  for (const CurveLabel& label : editor_.HorizontalLabels()) {
    const QString text = QString::fromStdString(label.text);
    const int w = std::min(metrics.horizontalAdvance(text), maxWidth);
    // Centred on label.x, and ascent moves the baseline so label.y is the text's top. A 15-pixel
    // label starts at x - 7 by integer division.
    painter.drawText(QPointF(label.x - w / 2, label.y + metrics.ascent()), text);
  }
  for (const CurveLabel& label : editor_.VerticalLabels()) {
    const QString text = QString::fromStdString(label.text);
    const int w = std::min(metrics.horizontalAdvance(text), maxWidth);
    // Right-aligned at label.x and centred vertically on label.y.
    painter.drawText(QPointF(label.x - w, label.y - metrics.height() / 2.0 + metrics.ascent()), text);
  }
}

void CurveControl::mousePressEvent(QMouseEvent* event) {
  Guarded([&] {
    const auto button = event->button() == Qt::LeftButton ? ToneCurveEditor::Button::Left : ToneCurveEditor::Button::Other;
    // MouseDown reports whether the curve changed, and only then is the change announced.
    if (editor_.MouseDown(button, event->position().x(), event->position().y())) CurveChanged();
  });
}

void CurveControl::mouseMoveEvent(QMouseEvent* event) {
  Guarded([&] {
    // A drag whose release went elsewhere (a grab, a workspace switch) ends at the first move
    // without the button, instead of the point following the bare pointer.
    if (event->buttons() == Qt::NoButton) EndLostDrag();
    ToneCurveEditor::Cursor cursor = ToneCurveEditor::Cursor::Cross;
    const bool changed = editor_.MouseMove(event->position().x(), event->position().y(), cursor);
    // The editor picks the cursor on each move, and the widget only maps it to Qt's shape.
    setCursor(cursor == ToneCurveEditor::Cursor::HandPoint ? Qt::PointingHandCursor : Qt::CrossCursor);
    if (changed) CurveChanged();
  });
}

void CurveControl::mouseReleaseEvent(QMouseEvent*) {
  Guarded([&] {
    if (editor_.MouseUp()) CurveChanged();
  });
}

void CurveControl::EndLostDrag() {
  // Only while the curve's edit mode is not None, and only when MouseUp reports a change, is the
  // change announced.
  if (editor_.Curves().EditMode() != CurveEditMode::None && editor_.MouseUp()) CurveChanged();
}

void CurveControl::keyPressEvent(QKeyEvent* event) {
  Guarded([&] {
    using Key = ToneCurveEditor::Key;
    Key key{};
    switch (event->key()) {
      case Qt::Key_PageUp: key = Key::PreviousPoint; break;
      case Qt::Key_PageDown: key = Key::NextPoint; break;
      case Qt::Key_Left: key = Key::Left; break;
      case Qt::Key_Right: key = Key::Right; break;
      case Qt::Key_Up: key = Key::Up; break;
      case Qt::Key_Down: key = Key::Down; break;
      case Qt::Key_Insert: key = Key::Add; break;
      case Qt::Key_Delete: key = Key::Remove; break;
      // The base handler ignores the event, so it travels up to the dialog, where Enter reaches
      // the default button.
      default: QWidget::keyPressEvent(event); return;
    }
    // Shift makes each step 10 instead of 1.
    const double step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    if (editor_.KeyPress(key, step)) {
      CurveChanged();
    } else {
      update();  // the chosen point's ring
    }
  });
}

void CurveControl::focusInEvent(QFocusEvent* event) {
  // Repaints so the focus ring appears.
  update();
  QWidget::focusInEvent(event);
}

void CurveControl::focusOutEvent(QFocusEvent* event) {
  // Losing focus ends any drag under way, then repaints to drop the ring.
  EndLostDrag();
  update();
  QWidget::focusOutEvent(event);
}

void CurveControl::CurveChanged() {
  update();
  // OnChangeCurve may be unset; the repaint happens either way.
  if (OnChangeCurve) OnChangeCurve();
}

}  // namespace mondoray
