#include "app/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>
#include <fstream>

#include "app_fixture.h"
#include "desktop/file_dialog_filters.h"

namespace mondoray {
namespace {

TEST(Dialogs, QtFiltersShowTheLabelAndFilterByThePatterns) {
  const QStringList filters = QtNameFilters(kOpenDialogFilter);
  ASSERT_EQ(filters.size(), 14);
  EXPECT_EQ(filters[0],
            "Alle (*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf) (*.png *.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf *.CR2 *.tif *.heic *.heif *.avif *.webp *.jxl)");
  EXPECT_EQ(filters[9], "Tiff (*.tif)");
}

// The real dialog, driven by a timer from inside its modal loop: it shows the labels exactly and
// lists files of any case.
TEST(Dialogs, TheOpenDialogListsMatchingFilesOfAnyCase) {
  test::ScratchDir dir;
  for (const char* name : {"B.JPG", "d.cr2", "e.Tif", "notes.txt", "f.jpe", "g.HEIC", "h.webp"}) std::ofstream(dir.Path(name)) << "x";
  QStringList labels, listed;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo"))
      for (int i = 0; i < combo->count(); ++i) labels << combo->itemText(i);
    auto* model = dialog->findChild<QFileSystemModel*>();
    // The model reads the folder on another thread: look until two looks agree.
    auto* poll = new QTimer(dialog);
    QObject::connect(poll, &QTimer::timeout, dialog, [&, dialog, model] {
      QStringList now;
      const QModelIndex root = model->index(QString::fromStdString(dir.Dir().string()));
      for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex index = model->index(row, 0, root);
        // Files the filter rejects are either hidden or shown disabled.
        if (model->flags(index) & Qt::ItemIsEnabled) now << model->fileName(index);
      }
      if (!now.isEmpty() && now == listed) dialog->reject();
      listed = now;
    });
    poll->start(25);
    QTimer::singleShot(5000, dialog, &QDialog::reject);  // never wait forever
  });
  QtDialogs dialogs;
  EXPECT_FALSE(dialogs.OpenFileName(nullptr, QString::fromStdString(dir.Dir().string())).has_value());
  ASSERT_EQ(labels.size(), 14);
  EXPECT_EQ(labels[0], "Alle (*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)");
  EXPECT_EQ(labels[1], "PNG-Grafik (*.png)");
  EXPECT_EQ(labels[9], "Tiff");
  EXPECT_EQ(labels[13], "JPEG XL-Bild (*.jxl)");
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"B.JPG", "d.cr2", "e.Tif", "g.HEIC", "h.webp"}));
}

// The save dialog's option, driven from inside its modal loop as a user would: named for screen
// readers, reached with Tab, starting as the window asks, and its state handed back only when a
// name is chosen.
TEST(Dialogs, TheSaveDialogsThreeChannelBoxIsNamedReachedWithTabAndAnswered) {
  test::ScratchDir dir;
  const QString folder = QString::fromStdString(dir.Dir().string());
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "saved" : "cancelled");
    QString name;
    bool shownChecked = false, reached = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* box = dialog->findChild<QCheckBox*>();
      if (box) {
        name = box->accessibleName();
        shownChecked = box->isChecked();
        for (QWidget* w = dialog->nextInFocusChain(); w != dialog && !reached; w = w->nextInFocusChain())
          reached = w == box && (box->focusPolicy() & Qt::TabFocus);
        box->setChecked(false);
      }
      if (accept)
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own is not public
      else
        dialog->reject();
    });
    QtDialogs dialogs;
    bool threeChannels = true;
    const std::optional<QString> chosen = dialogs.SaveFileName(nullptr, folder, QStringLiteral("a_bw.jpg"), threeChannels);
    EXPECT_EQ(name, "Drei Farbkanäle (RGB) schreiben");
    EXPECT_TRUE(shownChecked);
    EXPECT_TRUE(reached);
    EXPECT_EQ(chosen.has_value(), accept);
    EXPECT_EQ(threeChannels, !accept);
  }
}

}  // namespace
}  // namespace mondoray
