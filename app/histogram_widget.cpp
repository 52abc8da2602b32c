/*
 * Paints a LevelHistogram held by value: SetHistogram copies it and asks for a repaint, and
 * paintEvent draws the grey counts as a filled area, then the three colour curves over it, all
 * scaled to one common height.
 */
#include "app/histogram_widget.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace mondoray {

HistogramWidget::HistogramWidget(QWidget* parent) : QWidget(parent) {
  setAccessibleName(tr("Histogramm"));
  // Never smaller than the hint of 276 by 150, so the 256 levels keep about one pixel each.
  setMinimumSize(sizeHint());
}

void HistogramWidget::SetHistogram(const LevelHistogram& histogram) {
  histogram_ = histogram;
  update();
}

void HistogramWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  // Inset by 10 on the sides and 8 at top and bottom from the frame.
  const QRectF area = QRectF(rect()).adjusted(10, 8, -10, -8);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(area);
  // An empty histogram leaves just the frame.
  if (histogram_.pixels == 0) return;

  // One tall peak (a white background) must not flatten the rest: scale to the second highest
  // level of any channel.
  std::array<uint64_t, 1024> all{};
  std::copy(histogram_.gray.begin(), histogram_.gray.end(), all.begin());
  std::copy(histogram_.red.begin(), histogram_.red.end(), all.begin() + 256);
  std::copy(histogram_.green.begin(), histogram_.green.end(), all.begin() + 512);
  std::copy(histogram_.blue.begin(), histogram_.blue.end(), all.begin() + 768);
  // Puts the second highest of all 1024 counts at index 1. Example: a white background counting
  // 900000 with every other level at most 5000 gives a top of 5000.
  std::nth_element(all.begin(), all.begin() + 1, all.end(), std::greater<>());
  // At least 1, so a division by top never divides by zero.
  const double top = static_cast<double>(std::max<uint64_t>(all[1], 1));

  const auto pointAt = [&](int level, uint64_t count) {
    // Each level sits at the middle of its 1/256 slice of the width, so level 0 is half a slice in
    // from the left.
    const double x = area.left() + area.width() * (level + 0.5) / 256.0;
    // Counts above top are clamped to the frame's top edge; the highest peak is cut there.
    const double y = area.bottom() - area.height() * std::min(1.0, static_cast<double>(count) / top);
    return QPointF(x, y);
  };
  const auto curve = [&](const std::array<uint64_t, 256>& counts) {
    QPainterPath path(pointAt(0, counts[0]));
    for (int level = 1; level < 256; ++level) path.lineTo(pointAt(level, counts[level]));
    return path;
  };

  QPainterPath grey = curve(histogram_.gray);
  // Down to the baseline and back, so the grey curve closes into a filled area.
  grey.lineTo(area.right(), area.bottom());
  grey.lineTo(area.left(), area.bottom());
  grey.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 200, 200, 150));
  painter.drawPath(grey);
  painter.setBrush(Qt::NoBrush);
  const std::array<std::pair<const std::array<uint64_t, 256>*, QColor>, 3> channels = {{
      {&histogram_.red, QColor(235, 80, 80, 200)},
      {&histogram_.green, QColor(90, 210, 90, 200)},
      {&histogram_.blue, QColor(90, 140, 245, 200)},
  }};
  // A grey picture has three equal channels: drawing them would only tint the grey area.
  if (histogram_.red != histogram_.green || histogram_.green != histogram_.blue)
    for (const auto& [counts, colour] : channels) {
      painter.setPen(QPen(colour, 1.2));
      painter.drawPath(curve(*counts));
    }
}

}  // namespace mondoray
