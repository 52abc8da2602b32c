#pragma once
// The optimise dialog: one of the optimisation filters on a 400-pixel preview of the picture,
// with its opacity ("Deckkraft") and, for the contrast filter, its strength. Every preview is one
// run of the filter step on an unfiltered base copy of the preview, so moves never accumulate.

#include <QDialog>

#include "engine/processor.h"
#include "engine/image_view.h"
#include "shell/filter_step.h"

class QLabel;

namespace mondoray {

class HistogramWidget;
class PreviewPane;
class TrackBar;

class OptimizeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit OptimizeDialog(QWidget* parent = nullptr);

  // Readies the dialog for filter with preview as its picture (the main picture resampled by the
  // caller): opacity back to 5, the strength bar only for Contrast, the caption, the first
  // preview. The caller then shows it modally.
  void Prepare(FilterType filter, Bitmap&& preview);
  // Frees the preview and its base once the dialog is closed.
  void Release();

  int OpacityPercent() const;
  int ContrastStrength() const;

  TrackBar& Opacity() { return *opacitySlider_; }
  TrackBar& Strength() { return *strengthSlider_; }
  const Bitmap& Preview() { return preview_.Picture(); }
  const HistogramWidget& Histogram() const { return *histogram_; }
  // How often the preview was filtered since the dialog was made.
  int PreviewFilterRuns() const { return filterRuns_; }

  // Told when a preview cannot be made; the preview then shows the unfiltered base.
  std::function<void(const QString&)> OnError;

 private:
  void FilterPreview();

  BitmapView preview_;
  Processor imageProcPrev_{preview_};
  Bitmap base_;  // the unfiltered preview
  FilterType currentFilter_ = FilterType::ContrastEqualize;
  PreviewPane* profileImage_;
  TrackBar* opacitySlider_;
  TrackBar* strengthSlider_;
  QLabel* contrastLabel_;
  QLabel* contrastValue_;
  HistogramWidget* histogram_;
  int filterRuns_ = 0;
};

}  // namespace mondoray
