/*
 * Builds the modal resize dialog: width and height edits that accept digits only, an "Aspect
 * ratio" box and the resampling filter list. Prepare stores the picture's size, and each showEvent
 * writes it into the edits with their signals blocked, sets the filter back to Lanczos3, focuses
 * the width and centres the dialog. While the box is checked, typing in one edit rewrites the
 * other through CoupledSide from the stored size. Chosen reads the result back through EditValue.
 */
#include "app/resize_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

#include "engine/global_settings.h"
#include "shell/edit.h"
#include "desktop/resize_coupling.h"

namespace mondoray {

namespace {

// Digits only: QIntValidator also takes the locale's group separators ("1,000", "1.000"),
// which toInt() then reads as 0.
class DigitsValidator : public QIntValidator {
 public:
  using QIntValidator::QIntValidator;
  // A sign, a space or a separator anywhere makes the input invalid at once; only pure digit
  // strings reach the range check.
  State validate(QString& input, int& pos) const override {
    for (const QChar c : input)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
    return QIntValidator::validate(input, pos);
  }
};

}  // namespace

ResizeDialog::ResizeDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fResize"));
  setWindowTitle(tr("Resize/resample"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  auto* label1 = new QLabel(tr("Width (pixels)"), this);
  edit1_ = new QLineEdit(QStringLiteral("0"), this);
  edit1_->setObjectName(QStringLiteral("Edit1"));
  label1->setBuddy(edit1_);
  auto* label2 = new QLabel(tr("Height (pixels)"), this);
  edit2_ = new QLineEdit(QStringLiteral("0"), this);
  edit2_->setObjectName(QStringLiteral("Edit2"));
  label2->setBuddy(edit2_);
  checkBox1_ = new QCheckBox(tr("Aspect ratio"), this);
  checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
  checkBox1_->setLayoutDirection(Qt::RightToLeft);  // the text left of the box
  checkBox1_->setChecked(true);
  auto* label3 = new QLabel(tr("Filter"), this);
  comboBox1_ = new QComboBox(this);
  comboBox1_->setObjectName(QStringLiteral("ComboBox1"));
  // The item index is the filter's value.
  for (const std::string& name : ResizeFilterNames())
    comboBox1_->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  label3->setBuddy(comboBox1_);
  edit1_->setAccessibleName(label1->text());
  edit2_->setAccessibleName(label2->text());
  comboBox1_->setAccessibleName(label3->text());

  auto* button1 = new QPushButton(tr("OK"), this);
  button1->setDefault(true);
  auto* button2 = new QPushButton(tr("Cancel"), this);
  connect(button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(button2, &QPushButton::clicked, this, &QDialog::reject);  // Esc as well

  auto* grid = new QGridLayout;
  grid->addWidget(label1, 0, 0);
  grid->addWidget(edit1_, 0, 1);
  grid->addWidget(label2, 1, 0);
  grid->addWidget(edit2_, 1, 1);
  grid->addWidget(checkBox1_, 0, 2, Qt::AlignRight);
  grid->addWidget(label3, 2, 0);
  grid->addWidget(comboBox1_, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(button1);
  buttons->addWidget(button2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(buttons);

  // Whole numbers only, up to the largest side a picture within the pixel limit can have; a
  // size the limit refuses then gets the resampler's own message.
  const auto maxSide = static_cast<int>(std::min<int64_t>(Settings().maxPixels, INT32_MAX));
  // A side cannot exceed the pixel limit, since the other side is at least 1; the limit is capped
  // to fit an int. Each validator is owned by its edit.
  for (QLineEdit* edit : {edit1_, edit2_}) edit->setValidator(new DigitsValidator(0, maxSide, edit));

  // Each edit passes its own stored side first, so the proportion always comes from the size given
  // to Prepare, not from edited values that may have been rounded.
  connect(edit1_, &QLineEdit::textChanged, this, [this] { Couple(*edit1_, *edit2_, orgWidth_, orgHeight_); });
  connect(edit2_, &QLineEdit::textChanged, this, [this] { Couple(*edit2_, *edit1_, orgHeight_, orgWidth_); });
  // At least 338×162, larger if the contents need more.
  setFixedSize(QSize(338, 162).expandedTo(sizeHint()));
}

void ResizeDialog::Prepare(int width, int height) {
  orgWidth_ = width;
  orgHeight_ = height;
  // Replaces the constructor's title; the sizes take effect at the next showEvent.
  setWindowTitle(tr("Bildgröße ändern"));
}

void ResizeDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  {
    // Written from code: neither edit couples the other.
    const QSignalBlocker blockWidth(edit1_), blockHeight(edit2_);
    edit1_->setText(QString::number(orgWidth_));
    edit2_->setText(QString::number(orgHeight_));
  }
  // The filter starts at Lanczos3 at every showing, while the aspect box keeps its state.
  comboBox1_->setCurrentIndex(static_cast<int>(ResampleFilter::Lanczos3));
  edit1_->setFocus();
  edit1_->selectAll();
  // rect() starts at the origin, so this puts the dialog's centre on the centre of the screen's
  // available area.
  if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void ResizeDialog::Couple(QLineEdit& typed, QLineEdit& other, int thisSide, int otherSide) {
  // Unchecked, the two sides are edited independently.
  if (!checkBox1_->isChecked()) return;
  const std::optional<std::string> coupled = CoupledSide(typed.text().toStdString(), thisSide, otherSide);
  // When CoupledSide gives no value, the other edit is left as it is.
  if (!coupled) return;
  const QSignalBlocker block(other);  // the coupled side does not couple back
  other.setText(QString::fromStdString(*coupled));
}

ResizeDialog::Choice ResizeDialog::Chosen() const {
  // std::max(0, …) guards against index -1; the cast depends on the item index equalling the
  // filter's value.
  return {EditValue(edit1_->text().toStdString()), EditValue(edit2_->text().toStdString()),
          static_cast<ResampleFilter>(std::max(0, comboBox1_->currentIndex()))};
}

}  // namespace mondoray
