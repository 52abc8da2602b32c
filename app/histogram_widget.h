#pragma once
// Draws the grey histogram of a picture as a filled area with the red, green and blue ones as
// lines over it.

#include <QWidget>

#include "engine/histogram.h"

namespace mondoray {

class HistogramWidget : public QWidget {
  Q_OBJECT

 public:
  explicit HistogramWidget(QWidget* parent = nullptr);
  void SetHistogram(const LevelHistogram& histogram);
  const LevelHistogram& Histogram() const { return histogram_; }
  QSize sizeHint() const override { return {276, 150}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LevelHistogram histogram_;
};

}  // namespace mondoray
