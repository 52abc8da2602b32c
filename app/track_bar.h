#pragma once
// The dialogs' track bars: whole steps, the thumb jumps to where the groove is clicked, and the
// steps can be numbered under the ticks.

#include <QSlider>

namespace mondoray {

class TrackBar : public QSlider {
  Q_OBJECT

 public:
  TrackBar(int minimum, int maximum, int position, bool numberedTicks, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // The slider keeps the upper part; the numbers go below it.
  void initStyleOption(QStyleOptionSlider* option) const override;

 private:
  bool numbered_;
};

}  // namespace mondoray
