/*
 * Horizontal QSlider in whole steps, with ticks below. A left click off the handle moves the value
 * to the clicked point, and the normal press that follows lets the thumb be dragged on from there.
 * With numbered ticks, the size hints grow by a strip kNumberHeight high. initStyleOption shrinks
 * the style rect so the slider is drawn above that strip, and paintEvent writes each value into
 * it. Both mousePressEvent and paintEvent measure through initStyleOption, so clicks and numbers
 * line up with the shrunken slider.
 */
#include "app/track_bar.h"

#include <QMouseEvent>
#include <algorithm>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace mondoray {

namespace {
// Height in pixels of the strip under the slider that holds the numbers.
constexpr int kNumberHeight = 14;
}

TrackBar::TrackBar(int minimum, int maximum, int position, bool numberedTicks, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), numbered_(numberedTicks) {
  setRange(minimum, maximum);
  setValue(position);
  setSingleStep(1);
  setPageStep(1);
  setTickInterval(1);
  setTickPosition(QSlider::TicksBelow);
  setFocusPolicy(Qt::StrongFocus);
}

QSize TrackBar::sizeHint() const {
  QSize size = QSlider::sizeHint();
  if (numbered_) size.rheight() += kNumberHeight;
  return size;
}

QSize TrackBar::minimumSizeHint() const {
  QSize size = QSlider::minimumSizeHint();
  if (numbered_) size.rheight() += kNumberHeight;
  return size;
}

void TrackBar::mousePressEvent(QMouseEvent* event) {
  // Other buttons keep QSlider's own behaviour.
  if (event->button() != Qt::LeftButton) return QSlider::mousePressEvent(event);
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  if (handle.contains(event->position().toPoint())) return QSlider::mousePressEvent(event);  // a drag
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  // The handle's centre can travel span pixels. Subtracting half the handle makes the click point
  // the centre: with the groove at x 0, 210 wide, a 10-pixel handle and a range of 0 to 100, span
  // is 200, and a click at 105 gives x 100 and value 50.
  const int span = groove.width() - handle.width();
  const int x = static_cast<int>(event->position().x()) - groove.x() - handle.width() / 2;
  // setValue emits valueChanged before the press is passed on.
  setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), x, span, option.upsideDown));
  // Held down, the thumb follows the mouse from here.
  QSlider::mousePressEvent(event);
}

void TrackBar::initStyleOption(QStyleOptionSlider* option) const {
  QSlider::initStyleOption(option);
  // The max keeps the rect at least one pixel high when the widget is shorter than the strip.
  if (numbered_) option->rect.setHeight(std::max(1, option->rect.height() - kNumberHeight));
}

void TrackBar::paintEvent(QPaintEvent* event) {
  QSlider::paintEvent(event);
  if (!numbered_) return;
  QStyleOptionSlider option;
  initStyleOption(&option);
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  const int span = groove.width() - handle.width();
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  QFont small = font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  painter.setFont(small);
  // Every whole value is labelled, not just each tick.
  for (int v = minimum(); v <= maximum(); ++v) {
    const int x = groove.x() + handle.width() / 2 + QStyle::sliderPositionFromValue(minimum(), maximum(), v, span);
    // Each number is centred in a 24-pixel box under the handle's centre for that value, inside
    // the bottom strip.
    painter.drawText(QRect(x - 12, height() - kNumberHeight, 24, kNumberHeight), Qt::AlignCenter, QString::number(v));
  }
}

}  // namespace mondoray
