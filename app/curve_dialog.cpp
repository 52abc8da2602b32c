#include "app/curve_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/curve_control.h"

namespace mondoray {

CurveDialog::CurveDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmRGBKurve"));
  setWindowTitle(tr("RGB Kurve"));
  // A modal child of the main window: above it, not above every program of the desktop.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  CurveLayout& layout = editor_.Layout();
  layout.SetBorderPercent(17);
  layout.SetBorderFixed(50);  // the later setting wins: a 250 x 250 graph with 25-pixel margins
  curves_.SetInterpLinear_Min(15);
  curves_.SetInterpLinear_Max(100);
  curves_.SetOptions(CurveOptionsOf({CurveOption::AllowAddPoints, CurveOption::AllowRemovePoints}));
  curves_.SetCurveMode(CurveMode::Build);
  curves_.SetRGBSpace(CurveSpace::Mixed);
  editor_.PointDetectTolerance = 7;

  control_ = new CurveControl(editor_, this);
  control_->setFixedSize(300, 300);
  control_->setFocus();  // the keys shape the curve from the start; Enter still means "Ok"
  auto* okButton_ = new QPushButton(tr("Ok"), this);
  okButton_->setObjectName(QStringLiteral("btnOk"));
  okButton_->setDefault(true);
  okButton_->setFixedSize(75, 25);
  auto* cancelButton_ = new QPushButton(tr("Cancel"), this);
  cancelButton_->setObjectName(QStringLiteral("btnCancel"));
  cancelButton_->setFixedSize(75, 25);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);  // Esc as well

  auto* panel = new QWidget(this);
  panel->setFixedHeight(41);
  auto* buttons = new QHBoxLayout(panel);
  buttons->setContentsMargins(16, 6, 0, 10);
  buttons->setSpacing(6);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  buttons->addStretch();
  auto* layoutBox = new QVBoxLayout(this);
  layoutBox->setContentsMargins(0, 0, 0, 0);
  layoutBox->setSpacing(0);
  layoutBox->addWidget(control_);
  layoutBox->addWidget(panel);
  setFixedSize(300, 341);
}

void CurveDialog::Prepare() {
  curves_.ResetPoints();
  control_->update();
}

}  // namespace mondoray
