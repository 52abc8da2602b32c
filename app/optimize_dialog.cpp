/*
 * Builds the modal optimise dialog: a preview pane above, and below it the opacity and
 * contrast-strength sliders with a histogram. Prepare gives the resampled picture to preview_ and
 * fills base_ from it; every slider move runs FilterPreview, which refills preview_ from base_ and
 * applies the current filter through imageProcPrev_, which is bound to preview_. Pane and
 * histogram are refreshed after each run. When the dialog finishes, Release frees both bitmaps, so
 * Prepare must run again before the next showing.
 */
#include "app/optimize_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/histogram_widget.h"
#include "app/language.h"
#include "app/preview_pane.h"
#include "app/track_bar.h"
#include "engine/histogram.h"

namespace mondoray {

OptimizeDialog::OptimizeDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmDefaultOptimize"));
  setWindowTitle(tr("Optimieren"));
  // A fixed-size dialog with only a title and a close button.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  profileImage_ = new PreviewPane(this);
  profileImage_->setObjectName(QStringLiteral("ProfileImage"));
  profileImage_->setAccessibleName(tr("Vorschau"));
  profileImage_->setFixedHeight(408);

  auto* label1 = new QLabel(tr("Deckkraft"), this);
  opacitySlider_ = new TrackBar(1, 10, 5, true, this);
  opacitySlider_->setObjectName(QStringLiteral("opacitySlider"));
  opacitySlider_->setAccessibleName(label1->text());
  label1->setBuddy(opacitySlider_);
  contrastLabel_ = new QLabel(tr("Stärke"), this);
  strengthSlider_ = new TrackBar(kMinContrastStrength, kMaxContrastStrength, kDefaultContrastStrength, false, this);
  strengthSlider_->setObjectName(QStringLiteral("strengthSlider"));
  strengthSlider_->setAccessibleName(contrastLabel_->text());
  contrastLabel_->setBuddy(strengthSlider_);
  // Shows the strength as a number; the strength handler keeps it in step.
  contrastValue_ = new QLabel(QString::number(strengthSlider_->value()), this);
  contrastValue_->setMinimumWidth(18);
  histogram_ = new HistogramWidget(this);
  histogram_->setFixedSize(191, 137);
  histogram_->setMinimumSize(191, 137);
  auto* applyButton_ = new QPushButton(tr("Übernehmen"), this);
  applyButton_->setDefault(true);
  auto* cancelButton_ = new QPushButton(tr("Abbrechen"), this);
  connect(applyButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);  // Esc and the close box too

  // Only a move by the user filters: values set from code are set with the signals blocked.
  connect(opacitySlider_, &QSlider::valueChanged, this, [this] { FilterPreview(); });
  // The label is updated before filtering, so it shows the new value even when filtering fails.
  connect(strengthSlider_, &QSlider::valueChanged, this, [this](int value) {
    contrastValue_->setNum(value);
    FilterPreview();
  });

  auto* controls = new QGridLayout;
  controls->addWidget(label1, 0, 0, 1, 2);
  controls->addWidget(opacitySlider_, 1, 0, 1, 2);
  controls->addWidget(contrastLabel_, 2, 0, 1, 2);
  controls->addWidget(strengthSlider_, 3, 0);
  controls->addWidget(contrastValue_, 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(applyButton_);
  buttons->addWidget(cancelButton_);
  buttons->addStretch();
  controls->addLayout(buttons, 4, 0, 1, 2);
  controls->setRowStretch(5, 1);
  auto* panel = new QWidget(this);
  panel->setFixedHeight(139);
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->setContentsMargins(8, 1, 1, 1);
  panelLayout->addLayout(controls, 1);
  panelLayout->addWidget(histogram_, 0, Qt::AlignRight | Qt::AlignVCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(profileImage_);
  layout->addWidget(panel);
  setFixedSize(440, 547);

  // finished fires for OK, Cancel, Esc and the close box, so the bitmaps are freed on every close.
  connect(this, &QDialog::finished, this, [this] { Release(); });
}

// The slider counts in tens: a value of 5 gives 50 percent.
int OptimizeDialog::OpacityPercent() const { return opacitySlider_->value() * 10; }

int OptimizeDialog::ContrastStrength() const { return strengthSlider_->value(); }

void OptimizeDialog::Prepare(FilterType filter, Bitmap&& preview) {
  currentFilter_ = filter;
  {
    // Blocked so that the reset does not filter the previous picture; the strength slider keeps
    // its value from the last showing.
    const QSignalBlocker blocker(opacitySlider_);
    opacitySlider_->setValue(5);
  }
  const bool contrast = filter == FilterType::ContrastEqualize;
  strengthSlider_->setVisible(contrast);
  contrastLabel_->setVisible(contrast);
  contrastValue_->setVisible(contrast);
  // With an empty caption the title stays as it was.
  if (const std::string_view caption = FilterInfoOf(filter).caption; !caption.empty())
    setWindowTitle(CoreText("Filters", caption));
  preview_.Picture() = std::move(preview);
  // The base is kept apart for every size of preview, so each preview is one filter run on it.
  base_.Assign(preview_.Picture());
  // Makes the first preview at once, so the dialog never opens unfiltered.
  FilterPreview();
}

void OptimizeDialog::Release() {
  base_.FreeImage();
  preview_.Picture().FreeImage();
  // Hands the pane the emptied picture, so it stops holding its own image.
  profileImage_->SetPicture(preview_.Picture());
}

void OptimizeDialog::FilterPreview() {
  // After Release base_ is empty, and a slider signal then does nothing.
  if (base_.IsEmpty()) return;
  try {
    // Each run starts again from the unfiltered base, so opacity and strength do not compound.
    preview_.Picture().Assign(base_);
    FilterImage(imageProcPrev_, currentFilter_, OpacityPercent(), ContrastStrength());
    ++filterRuns_;
  } catch (const std::exception& e) {
    // A slider's change cannot carry an exception out: the preview shows the base again.
    preview_.Picture().Assign(base_);
    if (OnError) OnError(QString::fromUtf8(e.what()));
  }
  // The pane and the histogram are refreshed even after a failure, and then show the base.
  profileImage_->SetPicture(preview_.Picture());
  histogram_->SetHistogram(ComputeHistogram(preview_.Picture()));
}

}  // namespace mondoray
