/*
 * Builds the film grain dialog's controls and keeps them in step with the render. Each change to
 * the size, strength, mid-tones or seed goes through Changed, which updates the percent labels and
 * starts a zero-delay single-shot timer unless one is already running. When that timer fires, it
 * emits SettingsChanged once, and the receiver reads the current values through Settings. Prepare
 * is called before each showing and drops a timeout still pending from before.
 */
#include "app/grain_dialog.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

#include "app/track_bar.h"

namespace mondoray {

GrainDialog::GrainDialog(QWidget* parent) : BesideDialog(parent) {
  setObjectName(QStringLiteral("GrainDialog"));
  setWindowTitle(tr("Filmkorn"));
  // A default FilmGrainSettings gives the starting value of each control.
  const FilmGrainSettings start;

  // Created in the order Tab walks them.
  auto* sizeLabel = new QLabel(tr("&Größe:"), this);
  size_ = new QDoubleSpinBox(this);
  size_->setObjectName(QStringLiteral("Size"));
  size_->setRange(kMinGrainSize, kMaxGrainSize);
  size_->setDecimals(1);
  size_->setSingleStep(0.1);
  size_->setValue(start.size);
  // Per mille, matching the tooltip: the size is given in thousandths of the short side.
  size_->setSuffix(QStringLiteral(" \u2030"));
  size_->setAccessibleName(tr("Größe"));
  size_->setToolTip(tr("Die Größe der Körner in Tausendsteln der kurzen Bildseite"));
  sizeLabel->setBuddy(size_);

  auto* strengthLabel = new QLabel(tr("&Stärke:"), this);
  // Strength and mid-tones run from 0 to 100 and are shown as percents in the labels beside them.
  strength_ = new TrackBar(0, 100, start.strength, false, this);
  strength_->setObjectName(QStringLiteral("Strength"));
  strength_->setAccessibleName(tr("Stärke"));
  strengthLabel->setBuddy(strength_);
  auto* biasLabel = new QLabel(tr("&Mitteltöne:"), this);
  bias_ = new TrackBar(0, 100, start.bias, false, this);
  bias_->setObjectName(QStringLiteral("Bias"));
  bias_->setAccessibleName(tr("Mitteltöne"));
  bias_->setToolTip(tr("Wie viel weniger Korn tiefe Schatten und helle Lichter bekommen als die Mitteltöne"));
  biasLabel->setBuddy(bias_);
  strengthValue_ = new QLabel(this);
  biasValue_ = new QLabel(this);
  for (TrackBar* slider : {strength_, bias_}) {
    slider->setPageStep(10);
    slider->setTickInterval(25);
    slider->setMinimumWidth(200);
  }
  for (QLabel* value : {strengthValue_, biasValue_}) {
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for the widest text, "100 %", so the column does not shift while a slider moves.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("100 %")) + 2);
  }

  auto* seedLabel = new QLabel(tr("Start&wert:"), this);
  seed_ = new QSpinBox(this);
  seed_->setObjectName(QStringLiteral("Seed"));
  // Zero is allowed, and shows the special text instead of a number: it is the seed taken from the
  // picture itself.
  seed_->setRange(0, std::numeric_limits<int>::max());
  seed_->setSpecialValueText(tr("vom Bild"));
  seed_->setAccessibleName(tr("Startwert"));
  seed_->setToolTip(tr("0 nimmt das Korn, das das Bild selbst bestimmt; jeder andere Wert ein anderes"));
  seedLabel->setBuddy(seed_);

  ok_ = new QPushButton(tr("OK"), this);
  ok_->setAccessibleName(ok_->text());
  // The default button, so Enter in a spin box accepts the dialog.
  ok_->setDefault(true);
  auto* cancel = new QPushButton(tr("Abbrechen"), this);
  cancel->setAccessibleName(cancel->text());
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc and the close box too

  // Every control reports to Changed, whatever it changed, so all changes reach the render the
  // same way.
  connect(size_, &QDoubleSpinBox::valueChanged, this, [this] { Changed(); });
  connect(seed_, &QSpinBox::valueChanged, this, [this] { Changed(); });
  for (TrackBar* slider : {strength_, bias_}) connect(slider, &QSlider::valueChanged, this, [this] { Changed(); });

  renderTimer_.setSingleShot(true);
  // A zero interval fires once the event loop has handled the events already waiting. Example:
  // three slider steps from one burst of key repeats start the timer once, and one SettingsChanged
  // follows with the final value.
  renderTimer_.setInterval(0);
  connect(&renderTimer_, &QTimer::timeout, this, &GrainDialog::SettingsChanged);

  auto* form = new QGridLayout;
  form->addWidget(sizeLabel, 0, 0);
  form->addWidget(size_, 0, 1);
  form->addWidget(strengthLabel, 1, 0);
  form->addWidget(strength_, 1, 1);
  form->addWidget(strengthValue_, 1, 2);
  form->addWidget(biasLabel, 2, 0);
  form->addWidget(bias_, 2, 1);
  form->addWidget(biasValue_, 2, 2);
  form->addWidget(seedLabel, 3, 0);
  form->addWidget(seed_, 3, 1);
  form->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  // The dialog takes the layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Fills the percent labels for the starting values, since no change signal has come yet.
  ShowValues();
}

void GrainDialog::Prepare() {
  // A timeout left running from the last showing would emit a render for settings the user has not
  // touched this time.
  renderTimer_.stop();
  size_->setFocus();
}

FilmGrainSettings GrainDialog::Settings() const {
  return {.size = size_->value(),
          .strength = strength_->value(),
          .bias = bias_->value(),
          .seed = static_cast<uint64_t>(seed_->value())};
}

void GrainDialog::Changed() {
  ShowValues();
  // A timer already running will read the newest values when it fires, so it is left alone rather
  // than restarted.
  if (!renderTimer_.isActive()) renderTimer_.start();
}

void GrainDialog::ShowValues() {
  strengthValue_->setText(QStringLiteral("%1 %").arg(strength_->value()));
  biasValue_->setText(QStringLiteral("%1 %").arg(bias_->value()));
}

}  // namespace mondoray
