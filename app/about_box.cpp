/*
 * Builds the modal about dialog. A white group box, titled with the build's version, holds the
 * name in bold, a wrapped line of purpose, a picture rendered from an SVG resource and the licence
 * line, with an OK button below. The anonymous helper only turns the SVG into a pixmap. The
 * constructor makes every widget a child of the dialog or its panel, so Qt's parent ownership
 * frees them, and fixes the size last, once the layouts exist.
 */
#include "app/about_box.h"

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSvgRenderer>
#include <QPainter>
#include <QVBoxLayout>

namespace mondoray {

namespace {

QPixmap AboutPicture(qreal pixelRatio) {
  QSvgRenderer renderer(QStringLiteral(":/icons/about.svg"));
  // The pixmap is sized in device pixels. At a ratio of 2 the picture is drawn into 414 x 210, and
  // setting the ratio afterwards makes Qt treat it as 207 x 105 logical pixels, so it shows sharp
  // and not doubled.
  QPixmap picture(QSize(207, 105) * pixelRatio);
  // A new pixmap's content is undefined, so it is cleared first and areas the SVG leaves unpainted
  // stay see-through.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  renderer.render(&painter);
  picture.setDevicePixelRatio(pixelRatio);
  return picture;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmAbout"));
  setWindowTitle(tr("Über Mondoray"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
  setPalette(white);
  setAutoFillBackground(true);

  // The project's version, the same as the package's and `--version`.
  auto* panel = new QGroupBox(tr("Version %1").arg(QStringLiteral(MONDORAY_VERSION)), this);
  auto* name = new QLabel(QStringLiteral("Mondoray"), panel);
  QFont bold(QStringLiteral("Tahoma"), 10);
  bold.setBold(true);
  name->setFont(bold);
  auto* purpose = new QLabel(tr("Farbfotos in optimierte Schwarzweißbilder umwandeln"), panel);
  purpose->setWordWrap(true);  // beside the picture the line is narrower than the sentence
  auto* picture = new QLabel(panel);
  picture->setPixmap(AboutPicture(devicePixelRatioF()));
  // Matches the pixmap's logical size, so the layout neither stretches nor crops the picture.
  picture->setFixedSize(207, 105);
  picture->setAccessibleName(QStringLiteral("Mondoray"));
  auto* maker = new QLabel(tr("© Die Mondoray-Entwickler · Freie Software unter der GNU GPL, Version 3 oder später"), panel);
  maker->setWordWrap(true);
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::reject);  // the cancel button: Esc closes too

  auto* top = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  texts->addWidget(name);
  texts->addWidget(purpose);
  texts->addStretch();
  top->addLayout(texts, 1);
  top->addWidget(picture, 0, Qt::AlignTop | Qt::AlignRight);
  auto* inner = new QVBoxLayout(panel);
  inner->addLayout(top);
  inner->addStretch();
  inner->addWidget(maker);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(panel, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  outer->addLayout(buttons);
  // Keeps at least 561 x 337, and expandedTo grows each side separately when longer translated
  // text needs more. A size hint of 600 x 300 gives 600 x 337.
  setFixedSize(QSize(561, 337).expandedTo(sizeHint()));
}

}  // namespace mondoray
