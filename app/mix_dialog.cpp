/*
 * Builds the black-and-white mix dialog and keeps its controls, the mix settings and the render
 * requests in step. Each user edit goes through Changed, which refreshes the enabled states and
 * starts a zero-interval single-shot timer; its timeout emits MixChanged, so a burst of edits
 * handled in one pass of the event loop gives one signal. Code that sets controls (ShowSettings,
 * DragTo, the free-mix seeding) blocks their signals, so it fires none of those per-control
 * handlers. shownBase_ remembers the base shown before the latest choice, so that switching to the
 * free mix can start from that base's weights.
 */
#include "app/mix_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "app/language.h"
#include "app/track_bar.h"
#include "desktop/mix_choices.h"

namespace mondoray {

namespace {

// Converts by explicit length, so the view need not be null-terminated.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
QString Caption(const MixChoice& choice) { return CoreText("Mix", choice.caption); }

}  // namespace

MixDialog::MixDialog(QWidget* parent) : BesideDialog(parent) {
  setObjectName(QStringLiteral("MixDialog"));
  setWindowTitle(tr("Schwarzweiß-Mischung"));

  // Created in the order Tab walks them.
  auto* baseLabel = new QLabel(tr("&Basis:"), this);
  base_ = new QComboBox(this);
  base_->setObjectName(QStringLiteral("Base"));
  // Combo index i is MixBaseChoices()[i]; Settings, UpdateState and the base handler all depend on
  // this order.
  for (const MixChoice& choice : MixBaseChoices()) base_->addItem(Caption(choice));
  baseLabel->setBuddy(base_);
  base_->setAccessibleName(tr("Basis"));

  const QString channels[] = {tr("R"), tr("G"), tr("B")};
  const QString channelNames[] = {tr("Freie Mischung, Rot"), tr("Freie Mischung, Grün"), tr("Freie Mischung, Blau")};
  auto* weightsRow = new QHBoxLayout;
  for (size_t c = 0; c < weights_.size(); ++c) {
    auto* label = new QLabel(channels[c], this);
    QSpinBox* box = weights_[c] = new QSpinBox(this);
    box->setRange(-static_cast<int>(kCustomWeightLimit), static_cast<int>(kCustomWeightLimit));
    box->setSuffix(QStringLiteral(" %"));
    box->setAccessibleName(channelNames[c]);
    label->setBuddy(box);
    weightsRow->addWidget(label);
    weightsRow->addWidget(box, 1);
    // Any weight edit asks for a render through Changed.
    connect(box, &QSpinBox::valueChanged, this, [this] { Changed(); });
  }

  auto* filterLabel = new QLabel(tr("&Filter:"), this);
  filter_ = new QComboBox(this);
  filter_->setObjectName(QStringLiteral("Filter"));
  // As with the base, combo index i is MixFilterChoices()[i].
  for (const MixChoice& choice : MixFilterChoices()) filter_->addItem(Caption(choice));
  filterLabel->setBuddy(filter_);
  filter_->setAccessibleName(tr("Filter"));

  auto* colours = new QGroupBox(tr("Farben"), this);
  auto* colourGrid = new QGridLayout(colours);
  // MixColourChoices() and MixColours() are indexed by k without checks, so each must have at
  // least kMixColourCount entries.
  for (size_t k = 0; k < sliders_.size(); ++k) {
    const MixChoice& choice = MixColourChoices()[k];
    auto* swatch = new QLabel(colours);
    swatch->setFixedSize(14, 14);
    swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid palette(mid);")
                              .arg(QColor::fromHsvF(static_cast<float>(MixColours()[k].hue / 360), 1, 1).name()));
    auto* label = new QLabel(Caption(choice), colours);
    TrackBar* slider = sliders_[k] = new TrackBar(-kMixColourLimit, kMixColourLimit, 0, false, colours);
    slider->setObjectName(Text(choice.name));
    slider->setPageStep(10);
    slider->setTickInterval(50);
    slider->setMinimumWidth(200);
    slider->setAccessibleName(Caption(choice));
    label->setBuddy(slider);
    QLabel* value = values_[k] = new QLabel(colours);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The value column is kept at least as wide as "−100" (with a true minus sign) plus 2 pixels,
    // so it does not jump as values change.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("\u2212100")) + 2);
    const int row = static_cast<int>(k);
    colourGrid->addWidget(swatch, row, 0);
    colourGrid->addWidget(label, row, 1);
    colourGrid->addWidget(slider, row, 2);
    colourGrid->addWidget(value, row, 3);
    // The row is captured by value; the slider updates its number label, then asks for a render.
    connect(slider, &QSlider::valueChanged, this, [this, row] {
      ShowSliderValue(row);
      Changed();
    });
  }
  // Only the slider column takes spare width.
  colourGrid->setColumnStretch(2, 1);

  clipped_ = new QLabel(this);
  clipped_->setObjectName(QStringLiteral("Clipped"));
  replayNote_ = new QLabel(tr("Die Bearbeitungen nach der Umwandlung werden bei OK neu angewendet."), this);
  replayNote_->setWordWrap(true);

  reset_ = new QPushButton(tr("&Zurücksetzen"), this);
  reset_->setAccessibleName(tr("Zurücksetzen"));
  // Without this, a focused Reset would take Enter from OK.
  reset_->setAutoDefault(false);
  ok_ = new QPushButton(tr("OK"), this);
  ok_->setAccessibleName(ok_->text());
  ok_->setDefault(true);
  auto* cancel = new QPushButton(tr("Abbrechen"), this);
  cancel->setAccessibleName(cancel->text());
  connect(reset_, &QPushButton::clicked, this, [this] {
    // ShowSettings blocks every control's signals, so the render has to be asked for here.
    ShowSettings(GreyMixSettings{});
    Changed();
  });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc and the close box too

  // Seeding happens before shownBase_ is updated, so it still names the base chosen before the
  // free mix; the weight boxes are blocked, so the single Changed below is the only request.
  connect(base_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // A free mix starts from the weights of the base chosen before it.
    if (MixBaseChoices().at(static_cast<size_t>(index)).name == kCustomBase) {
      const std::array<int, 3> start = StartingWeights(MixBaseChoices().at(static_cast<size_t>(shownBase_)).name);
      for (size_t c = 0; c < weights_.size(); ++c) {
        const QSignalBlocker quiet(weights_[c]);
        weights_[c]->setValue(start[c]);
      }
    }
    shownBase_ = index;
    Changed();
  });
  connect(filter_, &QComboBox::currentIndexChanged, this, [this] { Changed(); });

  // A zero interval makes the timeout run once the event loop is free; Changed starts the timer
  // only when it is idle, which merges a burst into one MixChanged.
  renderTimer_.setSingleShot(true);
  renderTimer_.setInterval(0);
  connect(&renderTimer_, &QTimer::timeout, this, &MixDialog::MixChanged);

  auto* form = new QGridLayout;
  form->addWidget(baseLabel, 0, 0);
  form->addWidget(base_, 0, 1);
  form->addLayout(weightsRow, 1, 1);
  form->addWidget(filterLabel, 2, 0);
  form->addWidget(filter_, 2, 1);
  form->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(reset_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(colours);
  layout->addWidget(clipped_);
  layout->addWidget(replayNote_);
  layout->addLayout(buttons);
  // The dialog takes its layout's size and cannot be resized; showing or hiding replayNote_
  // changes that size.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Starts at the defaults without asking for a render.
  ShowSettings(GreyMixSettings{});
}

void MixDialog::Prepare(const GreyMixSettings& mix, bool replays) {
  // Drops a render request still pending from before, so no MixChanged is emitted for superseded
  // settings.
  renderTimer_.stop();
  ShowSettings(mix);
  replayNote_->setVisible(replays);
  // ShowSettings runs UpdateState first, so clearing here also empties any message it wrote; the
  // label stays empty until ShowCounts.
  clipped_->clear();
  base_->setFocus();
}

GreyMixSettings MixDialog::Settings() const {
  GreyMixSettings mix;
  // std::max(0, …) maps the -1 of a combo with no current item to the first choice; at() throws
  // for any index beyond the list.
  mix.base = std::string(MixBaseChoices().at(static_cast<size_t>(std::max(0, base_->currentIndex()))).name);
  // Custom weights are read only for the free mix; for other bases they keep GreyMixSettings'
  // defaults.
  if (mix.base == kCustomBase)
    for (size_t c = 0; c < weights_.size(); ++c) mix.customWeights[c] = weights_[c]->value();
  mix.filter = std::string(MixFilterChoices().at(static_cast<size_t>(std::max(0, filter_->currentIndex()))).name);
  for (size_t k = 0; k < sliders_.size(); ++k) mix.colours[k] = sliders_[k]->value();
  return mix;
}

void MixDialog::ShowCounts(const MixCounts& counts) {
  const int64_t tenths = ClippedTenthsOfPercent(counts);
  // The decimal sign is the translation's.
  clipped_->setText(tr("Beschnitten: %1,%2 %").arg(tenths / 10).arg(tenths % 10));
}

void MixDialog::BeginDrag(uint16_t hueCode, double saturationWeight) {
  // DragTo always works from this snapshot, not from the current values, so repeated DragTo calls
  // do not pile up.
  for (size_t k = 0; k < sliders_.size(); ++k) atPress_[k] = sliders_[k]->value();
  dragHue_ = hueCode;
  dragWeight_ = saturationWeight;
}

void MixDialog::DragTo(double up) {
  // The sliders are derived from the press-time values, the hue code and weight saved by
  // BeginDrag, and the total distance moved.
  const std::array<int, kMixColourCount> moved = DraggedSliders(atPress_, dragHue_, dragWeight_, up);
  bool changed = false;
  for (size_t k = 0; k < sliders_.size(); ++k) {
    // Only sliders that really move are set; each is blocked and its label updated by hand, and
    // one Changed at the end covers them all.
    if (sliders_[k]->value() == moved[k]) continue;
    const QSignalBlocker quiet(sliders_[k]);
    sliders_[k]->setValue(moved[k]);
    ShowSliderValue(static_cast<int>(k));
    changed = true;
  }
  if (changed) Changed();
}

void MixDialog::Changed() {
  // UpdateState runs first, so OK's state follows the edit at once, before the render.
  UpdateState();
  if (!renderTimer_.isActive()) renderTimer_.start();
}

void MixDialog::ShowSettings(const GreyMixSettings& mix) {
  // The stored free-mix weights are rounded to whole percents for the boxes, e.g. 33.5 shows as
  // 34; other bases show their starting weights in disabled boxes.
  const int base = ChoiceIndex(MixBaseChoices(), mix.base);
  const std::array<int, 3> weights =
      mix.base == kCustomBase
          ? std::array<int, 3>{static_cast<int>(std::lround(mix.customWeights[0])),
                               static_cast<int>(std::lround(mix.customWeights[1])),
                               static_cast<int>(std::lround(mix.customWeights[2]))}
          : StartingWeights(mix.base);
  {
    const QSignalBlocker quiet(base_);
    base_->setCurrentIndex(base);
  }
  // With base_ blocked, the base handler does not run, so shownBase_ must be set here.
  shownBase_ = base;
  for (size_t c = 0; c < weights_.size(); ++c) {
    const QSignalBlocker quiet(weights_[c]);
    weights_[c]->setValue(weights[c]);
  }
  {
    const QSignalBlocker quiet(filter_);
    filter_->setCurrentIndex(ChoiceIndex(MixFilterChoices(), mix.filter));
  }
  for (size_t k = 0; k < sliders_.size(); ++k) {
    const QSignalBlocker quiet(sliders_[k]);
    sliders_[k]->setValue(mix.colours[k]);
    ShowSliderValue(static_cast<int>(k));
  }
  // Refreshes the enabled states once all controls show the new mix.
  UpdateState();
}

void MixDialog::ShowSliderValue(int colour) {
  const size_t k = static_cast<size_t>(colour);
  values_[k]->setText(QString::fromStdString(SliderValueText(sliders_[k]->value())));
}

void MixDialog::UpdateState() {
  // UpdateState uses the same guard against index -1 as Settings.
  const bool custom = MixBaseChoices().at(static_cast<size_t>(std::max(0, base_->currentIndex()))).name == kCustomBase;
  for (QSpinBox* box : weights_) box->setEnabled(custom);
  const bool made = MixCanBeMade(Settings());
  ok_->setEnabled(made);
  // The message takes the place of the clipped figure until ShowCounts writes the next one.
  if (!made) clipped_->setText(tr("Mit diesen Gewichten und diesem Filter entsteht kein Bild."));
}

}  // namespace mondoray
