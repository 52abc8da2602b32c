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
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  profileImage_ = new PreviewPane(this);
  profileImage_->setObjectName(QStringLiteral("ProfileImage"));
  profileImage_->setAccessibleName(tr("Vorschau"));
  profileImage_->setFixedHeight(408);

  auto* label1 = new QLabel(tr("Deckkraft"), this);
  tbDeckkraft_ = new TrackBar(1, 10, 5, true, this);
  tbDeckkraft_->setObjectName(QStringLiteral("tbDeckkraft"));
  tbDeckkraft_->setAccessibleName(label1->text());
  label1->setBuddy(tbDeckkraft_);
  contrastLabel_ = new QLabel(tr("Stärke"), this);
  tbContrast_ = new TrackBar(kMinContrastStrength, kMaxContrastStrength, kDefaultContrastStrength, false, this);
  tbContrast_->setObjectName(QStringLiteral("tbContrast"));
  tbContrast_->setAccessibleName(contrastLabel_->text());
  contrastLabel_->setBuddy(tbContrast_);
  contrastValue_ = new QLabel(QString::number(tbContrast_->value()), this);
  contrastValue_->setMinimumWidth(18);
  histogram_ = new HistogramWidget(this);
  histogram_->setFixedSize(191, 137);
  histogram_->setMinimumSize(191, 137);
  auto* btnUebernehmen = new QPushButton(tr("Übernehmen"), this);
  btnUebernehmen->setDefault(true);
  auto* btnAbbrechen = new QPushButton(tr("Abbrechen"), this);
  connect(btnUebernehmen, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);  // Esc and the close box too

  // Only a move by the user filters: values set from code are set with the signals blocked.
  connect(tbDeckkraft_, &QSlider::valueChanged, this, [this] { FilterPreview(); });
  connect(tbContrast_, &QSlider::valueChanged, this, [this](int value) {
    contrastValue_->setNum(value);
    FilterPreview();
  });

  auto* controls = new QGridLayout;
  controls->addWidget(label1, 0, 0, 1, 2);
  controls->addWidget(tbDeckkraft_, 1, 0, 1, 2);
  controls->addWidget(contrastLabel_, 2, 0, 1, 2);
  controls->addWidget(tbContrast_, 3, 0);
  controls->addWidget(contrastValue_, 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnUebernehmen);
  buttons->addWidget(btnAbbrechen);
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

  connect(this, &QDialog::finished, this, [this] { Release(); });
}

int OptimizeDialog::OpacityPercent() const { return tbDeckkraft_->value() * 10; }

int OptimizeDialog::ContrastStrength() const { return tbContrast_->value(); }

void OptimizeDialog::Prepare(TFilterType filter, TIEBitmap&& preview) {
  currentFilter_ = filter;
  {
    const QSignalBlocker blocker(tbDeckkraft_);
    tbDeckkraft_->setValue(5);
  }
  const bool contrast = filter == TFilterType::Contrast;
  tbContrast_->setVisible(contrast);
  contrastLabel_->setVisible(contrast);
  contrastValue_->setVisible(contrast);
  if (const std::string_view caption = FilterInfo(filter).caption; !caption.empty())
    setWindowTitle(CoreText("Filters", caption));
  preview_.IEBitmap() = std::move(preview);
  // The base is kept apart for every size of preview, so each preview is one filter run on it.
  base_.Assign(preview_.IEBitmap());
  FilterPreview();
}

void OptimizeDialog::Release() {
  imageProcPrev_.ClearAllUndo();
  base_.FreeImage();
  preview_.IEBitmap().FreeImage();
  profileImage_->SetPicture(preview_.IEBitmap());
}

void OptimizeDialog::FilterPreview() {
  if (base_.IsEmpty()) return;
  try {
    preview_.IEBitmap().Assign(base_);
    FilterImage(imageProcPrev_, currentFilter_, OpacityPercent(), ContrastStrength());
    ++filterRuns_;
  } catch (const std::exception& e) {
    // A slider's change cannot carry an exception out: the preview shows the base again.
    preview_.IEBitmap().Assign(base_);
    if (OnError) OnError(QString::fromUtf8(e.what()));
  }
  profileImage_->SetPicture(preview_.IEBitmap());
  histogram_->SetHistogram(ComputeHistogram(preview_.IEBitmap()));
}

}  // namespace mondoray
