/*
 * Keeps one ToneSettings in tone_ as the source of truth and mirrors it into the controls, the
 * swatches and a grey ramp. A preset pick replaces tone_ with that preset, while a slider move
 * goes through ControlsMoved, which rebuilds tone_ from all six sliders. Both then call
 * ShowSettings and Changed. ShowSettings writes tone_ back into the controls with their signals
 * blocked, so it never loops back into either handler. Changed starts a single-shot timer, so a
 * burst of moves ends in one SettingsChanged; the owner then reads Settings().
 */
#include "app/tone_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/language.h"
#include "app/track_bar.h"
#include "desktop/mix_choices.h"
#include "desktop/tone_choices.h"

namespace mondoray {

// The 256 toned greys side by side, black at the left.
class ToneRamp : public QWidget {
 public:
  // The image is one pixel high with one pixel per grey; paintEvent stretches it to any widget
  // size.
  explicit ToneRamp(QWidget* parent) : QWidget(parent), image_(256, 1, QImage::Format_RGB32) {
    setMinimumSize(256, 24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void SetColours(const std::array<Rgb, 256>& colours) {
    // A copy is kept so that RampColours can return exactly the colours that were drawn.
    colours_ = colours;
    for (int g = 0; g < 256; ++g) {
      const Rgb c = colours[static_cast<size_t>(g)];
      image_.setPixel(g, 0, qRgb(c.r, c.g, c.b));
    }
    update();
  }
  const std::array<Rgb, 256>& Colours() const { return colours_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // drawImage scales the 256 by 1 image to the full rect, so each grey becomes a vertical
    // stripe.
    painter.drawImage(rect(), image_);
  }

 private:
  QImage image_;
  std::array<Rgb, 256> colours_{};
};

namespace {

QString Caption(const ToneChoice& choice) { return CoreText("Toning", choice.caption); }

// The tint of colour alone at full strength, on the grey where it shows most.
QColor SwatchColour(const ToneColour& colour, ToneDialog::Part part) {
  ToneSettings alone;
  // Both parts get the same colour, so the grey that is read shows this colour whichever part it
  // falls in; every other field keeps its default.
  alone.shadows = alone.highlights = colour;
  const Rgb c = TonedGreys(alone)[part == ToneDialog::Shadows ? 96 : 176];
  return QColor(c.r, c.g, c.b);
}

}  // namespace

// The dialog opens on the first preset, and chosen_ starts as that preset's name.
ToneDialog::ToneDialog(QWidget* parent) : BesideDialog(parent), tone_(PresetTone(TonePresets().front().name)) {
  setObjectName(QStringLiteral("ToneDialog"));
  setWindowTitle(tr("Tonung"));
  chosen_ = tone_.preset;

  // Created in the order Tab walks them.
  auto* presetLabel = new QLabel(tr("&Vorlage:"), this);
  preset_ = new QComboBox(this);
  preset_->setObjectName(QStringLiteral("Preset"));
  // Items are added in TonePresetChoices order. ShowSettings maps tone_.preset to a row with
  // TonePresetIndex, and the preset handler passes the row to ChooseTonePreset, so all three must
  // agree on that order.
  for (const ToneChoice& choice : TonePresetChoices()) preset_->addItem(Caption(choice));
  presetLabel->setBuddy(preset_);
  preset_->setAccessibleName(tr("Vorlage"));

  const QString titles[] = {tr("Schatten"), tr("Lichter")};
  // The two groups use different mnemonic letters (t and n here, S and i below), so each Alt
  // shortcut reaches a single slider.
  const QString hueCaptions[] = {tr("Farb&ton:"), tr("Farbto&n:")};
  const QString saturationCaptions[] = {tr("&Sättigung:"), tr("Sätt&igung:")};
  std::array<QGroupBox*, 2> groups{};
  for (size_t p = 0; p < 2; ++p) {
    auto* group = groups[p] = new QGroupBox(titles[p], this);
    auto* grid = new QGridLayout(group);
    auto* hueLabel = new QLabel(hueCaptions[p], group);
    // Hue runs over whole degrees from 0 to 359; 360 would be the same hue as 0.
    TrackBar* hue = hues_[p] = new TrackBar(0, 359, 0, false, group);
    hue->setPageStep(15);
    hue->setTickInterval(60);
    hue->setMinimumWidth(200);
    hue->setAccessibleName(tr("%1, Farbton").arg(titles[p]));
    hueLabel->setBuddy(hue);
    auto* saturationLabel = new QLabel(saturationCaptions[p], group);
    TrackBar* saturation = saturations_[p] = new TrackBar(0, 100, 0, false, group);
    saturation->setPageStep(10);
    saturation->setTickInterval(25);
    saturation->setAccessibleName(tr("%1, Sättigung").arg(titles[p]));
    saturationLabel->setBuddy(saturation);
    hueValues_[p] = new QLabel(group);
    saturationValues_[p] = new QLabel(group);
    for (QLabel* value : {hueValues_[p], saturationValues_[p]}) {
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The width is measured on a three-digit value, so the column does not shift as the text
      // changes.
      value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("360°")) + 2);
    }
    QLabel* swatch = swatches_[p] = new QLabel(group);
    swatch->setFixedSize(28, 28);
    swatch->setAccessibleName(tr("%1, Farbe").arg(titles[p]));
    grid->addWidget(hueLabel, 0, 0);
    grid->addWidget(hue, 0, 1);
    grid->addWidget(hueValues_[p], 0, 2);
    grid->addWidget(saturationLabel, 1, 0);
    grid->addWidget(saturation, 1, 1);
    grid->addWidget(saturationValues_[p], 1, 2);
    grid->addWidget(swatch, 0, 3, 2, 1, Qt::AlignCenter);
    grid->setColumnStretch(1, 1);
    // Both sliders go to ControlsMoved, which reads every slider at once, not just the one that
    // moved.
    for (TrackBar* slider : {hue, saturation}) connect(slider, &QSlider::valueChanged, this, [this] { ControlsMoved(); });
  }

  auto* balanceLabel = new QLabel(tr("&Balance:"), this);
  // The range is symmetric around 0, where neither part reaches further.
  balance_ = new TrackBar(-kToneBalanceLimit, kToneBalanceLimit, 0, false, this);
  balance_->setObjectName(QStringLiteral("Balance"));
  balance_->setPageStep(10);
  balance_->setTickInterval(50);
  balance_->setAccessibleName(tr("Balance"));
  balance_->setToolTip(tr("Über 0 reicht die Farbe der Lichter tiefer, unter 0 die der Schatten höher"));
  balanceLabel->setBuddy(balance_);
  auto* strengthLabel = new QLabel(tr("St&ärke:"), this);
  strength_ = new TrackBar(0, 100, 100, false, this);
  strength_->setObjectName(QStringLiteral("Strength"));
  strength_->setPageStep(10);
  strength_->setTickInterval(25);
  strength_->setAccessibleName(tr("Stärke"));
  strengthLabel->setBuddy(strength_);
  balanceValue_ = new QLabel(this);
  strengthValue_ = new QLabel(this);
  for (QLabel* value : {balanceValue_, strengthValue_}) {
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("\u2212100 %")) + 2);
  }
  // Balance and strength use the same path as the colour sliders.
  for (TrackBar* slider : {balance_, strength_}) connect(slider, &QSlider::valueChanged, this, [this] { ControlsMoved(); });

  ramp_ = new ToneRamp(this);
  ramp_->setAccessibleName(tr("Getönte Grautöne"));
  ramp_->setToolTip(tr("Die Grautöne von Schwarz bis Weiß, wie sie getönt werden"));

  ok_ = new QPushButton(tr("OK"), this);
  ok_->setAccessibleName(ok_->text());
  ok_->setDefault(true);
  auto* cancel = new QPushButton(tr("Abbrechen"), this);
  cancel->setAccessibleName(cancel->text());
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc and the close box too

  // This path takes the whole preset. The ShowSettings call here does not re-enter ControlsMoved,
  // because it blocks the sliders' signals.
  connect(preset_, &QComboBox::currentIndexChanged, this, [this](int index) {
    tone_ = ChooseTonePreset(tone_, index);
    chosen_ = tone_.preset;
    ShowSettings();
    Changed();
  });

  // The zero interval fires once control returns to the event loop. Changed does not restart a
  // running timer, so every change made before then shares one SettingsChanged, and the receiver
  // reads the latest tone_.
  renderTimer_.setSingleShot(true);
  renderTimer_.setInterval(0);
  connect(&renderTimer_, &QTimer::timeout, this, &ToneDialog::SettingsChanged);

  auto* presetRow = new QHBoxLayout;
  presetRow->addWidget(presetLabel);
  presetRow->addWidget(preset_, 1);
  auto* form = new QGridLayout;
  form->addWidget(balanceLabel, 0, 0);
  form->addWidget(balance_, 0, 1);
  form->addWidget(balanceValue_, 0, 2);
  form->addWidget(strengthLabel, 1, 0);
  form->addWidget(strength_, 1, 1);
  form->addWidget(strengthValue_, 1, 2);
  form->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(presetRow);
  for (QGroupBox* group : groups) layout->addWidget(group);
  layout->addLayout(form);
  layout->addWidget(ramp_);
  layout->addLayout(buttons);
  // The dialog takes its layout's size and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The controls show the first preset from the start; no render is asked for, since Changed is
  // not called.
  ShowSettings();
}

void ToneDialog::Prepare() {
  // Drops a render still queued from the last showing; tone_ and the controls stay as they were.
  renderTimer_.stop();
  preset_->setFocus();
}

const std::array<Rgb, 256>& ToneDialog::RampColours() const { return ramp_->Colours(); }

void ToneDialog::ControlsMoved() {
  // Starting from tone_ carries over the fields that no slider sets, such as the preset.
  ToneSettings moved = tone_;
  moved.shadows = {hues_[Shadows]->value(), saturations_[Shadows]->value()};
  moved.highlights = {hues_[Highlights]->value(), saturations_[Highlights]->value()};
  moved.balance = balance_->value();
  moved.strength = strength_->value();
  // KeepPresetWhileEqual compares the moved values with the last chosen preset. Its result, not
  // moved itself, becomes tone_, so the combo shown by ShowSettings follows its preset field.
  tone_ = KeepPresetWhileEqual(moved, chosen_);
  ShowSettings();
  Changed();
}

void ToneDialog::ShowSettings() {
  {
    // Without the blocker, setCurrentIndex would fire the preset handler and reapply the whole
    // preset over the values just moved.
    const QSignalBlocker quiet(preset_);
    preset_->setCurrentIndex(TonePresetIndex(tone_.preset));
  }
  const std::array<ToneColour, 2> colours = {tone_.shadows, tone_.highlights};
  for (size_t p = 0; p < 2; ++p) {
    {
      // Blocked, so setting the value does not call ControlsMoved again from inside ShowSettings.
      const QSignalBlocker quiet(hues_[p]);
      hues_[p]->setValue(colours[p].hue);
    }
    {
      const QSignalBlocker quiet(saturations_[p]);
      saturations_[p]->setValue(colours[p].saturation);
    }
    hueValues_[p]->setText(QStringLiteral("%1°").arg(colours[p].hue));
    saturationValues_[p]->setText(QStringLiteral("%1 %").arg(colours[p].saturation));
    // The colour goes in as its name() string, and the border keeps a pale swatch visible against
    // the dialog.
    swatches_[p]->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid palette(mid);")
                                    .arg(SwatchColour(colours[p], static_cast<Part>(p)).name()));
  }
  {
    const QSignalBlocker quiet(balance_);
    balance_->setValue(tone_.balance);
  }
  {
    const QSignalBlocker quiet(strength_);
    strength_->setValue(tone_.strength);
  }
  balanceValue_->setText(QString::fromStdString(SliderValueText(tone_.balance)));
  strengthValue_->setText(QStringLiteral("%1 %").arg(tone_.strength));
  // The ramp is recomputed from the whole of tone_ on each call, so it always matches the swatches
  // and sliders.
  ramp_->SetColours(TonedGreys(tone_));
}

void ToneDialog::Changed() {
  // For example, three valueChanged signals during one drag pass start the timer once, and
  // SettingsChanged is emitted once.
  if (!renderTimer_.isActive()) renderTimer_.start();
}

}  // namespace mondoray
