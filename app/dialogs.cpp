#include "app/dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

#include "app/file_preview_pane.h"
#include "app/language.h"
#include "desktop/file_dialog_filters.h"

namespace mondoray {

QStringList QtNameFilters(std::string_view filter) {
  QStringList result;
  for (const FileFilter& entry : ParseFileFilter(filter)) {
    QStringList patterns;
    for (const std::string& pattern : entry.patterns) patterns << QString::fromStdString(pattern);
    result << CoreText("FileFilters", entry.label) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                  QLatin1Char(')');
  }
  return result;
}

namespace {

// Qt's own dialog on every desktop: it hides the pattern part of a filter as asked and filters
// without regard to case, so "B.JPG" and "d.cr2" are listed.
void Prepare(QFileDialog& dialog, std::string_view filter) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(QtNameFilters(filter));
}

// Recipes are text files; any file may be chosen, as a recipe kept under another name.
constexpr std::string_view kRecipeDialogFilter =
    UI_TEXT("FileFilters", "Rezepte (*.recipe)") "|*.recipe|" UI_TEXT("FileFilters", "Alle Dateien (*)") "|*";

std::optional<QString> Run(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace

std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& folder) {
  auto dialog = std::make_unique<QFileDialog>(parent, QString(), folder);
  Prepare(*dialog, kOpenDialogFilter);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  // The preview in a column of its own beside the list (Qt's dialog lays itself out in a grid).
  auto* preview = new FilePreviewPane(dialog.get());
  if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
    grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
  QObject::connect(dialog.get(), &QFileDialog::currentChanged, preview, &FilePreviewPane::ShowFile);
  // A name typed into the name field is the file "Öffnen" would open, but Qt's dialog at most
  // selects it in the list, which does not make it current: the pane follows the field itself,
  // showing nothing while the name is no file. An emptied field leaves the list's file shown.
  if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    QObject::connect(name, &QLineEdit::textChanged, preview, [folder = dialog.get(), preview](const QString& text) {
      if (text.isEmpty()) return;
      QString path = text;
      if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) path.replace(0, 1, QDir::homePath());
      preview->ShowFile(folder->directory().absoluteFilePath(path));
    });
  dialog->resize(dialog->sizeHint().expandedTo(QSize(860, 500)));  // room for the list beside the preview
  return dialog;
}

std::optional<QString> QtDialogs::OpenFileName(QWidget* parent, const QString& folder) {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(parent, folder);
  return Run(*dialog);
}

std::optional<QString> QtDialogs::SaveFileName(QWidget* parent, const QString& folder, const QString& proposedName,
                                               bool& threeChannels) {
  QFileDialog dialog(parent, QString(), folder);
  Prepare(dialog, kSaveDialogFilter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromUtf8(kSaveDefaultSuffix.data(), static_cast<qsizetype>(kSaveDefaultSuffix.size())));
  dialog.selectFile(proposedName);
  // A grey picture is saved as one channel unless this is ticked, for printer drivers that want
  // three. Below the file type, in Qt's grid; created last, it comes last in the Tab order.
  auto* rgb = new QCheckBox(QCoreApplication::translate("SaveDialog", "Drei Farbkanäle (RGB) schreiben"), &dialog);
  rgb->setAccessibleName(rgb->text());
  rgb->setChecked(threeChannels);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(rgb, grid->rowCount(), 1, 1, grid->columnCount() - 1);
  std::optional<QString> name = Run(dialog);
  if (name) threeChannels = rgb->isChecked();
  return name;
}

std::optional<QString> QtDialogs::OpenRecipeName(QWidget* parent, const QString& folder) {
  QFileDialog dialog(parent, QString(), folder);
  Prepare(dialog, kRecipeDialogFilter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return Run(dialog);
}

std::optional<QString> QtDialogs::SaveRecipeName(QWidget* parent, const QString& folder, const QString& proposedName) {
  QFileDialog dialog(parent, QString(), folder);
  Prepare(dialog, kRecipeDialogFilter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("recipe"));
  dialog.selectFile(proposedName);
  return Run(dialog);
}

void QtDialogs::ShowMessage(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::warning(parent, caption, text);
}

}  // namespace mondoray

namespace mondoray {

int QtDialogs::Exec(QDialog& dialog) { return dialog.exec(); }

int QtDialogs::ExecBeside(QDialog& dialog) {
  dialog.setResult(QDialog::Rejected);  // also when the program quits under it
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  loop.exec();
  return dialog.result();
}

bool QtDialogs::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace mondoray
