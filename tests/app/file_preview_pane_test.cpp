// The open dialog's preview: shown beside the list for the selected file, a camera JPEG's from
// its thumbnail without decoding the photo, nothing (and no message) for an unreadable file.

#include "app/file_preview_pane.h"

#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <atomic>

#include "app/dialogs.h"
#include "app_fixture.h"

namespace mondoray {
namespace {

using test::Sample;

// Lets the worker's result arrive.
bool Arrived(const FilePreviewPane& pane) {
  for (int i = 0; i < 500 && pane.Pending(); ++i) test::Settle(10);
  return !pane.Pending();
}

TEST(FilePreviewPane, ShowsThePictureItsSizeAndFormatOrNothing) {
  FilePreviewPane pane;
  std::atomic<int> wholeDecodes = 0;
  pane.OnWholeDecode = [&] { ++wholeDecodes; };
  const struct {
    QString path;
    bool shown;
    const char* caption;
    int decodes;
  } cases[] = {
      {Sample("canon_s40_480x360.jpg"), true, "480 × 360 Pixel\nJPEG", 0},  // its thumbnail
      {Sample("coffee_600x400.png"), true, "600 × 400 Pixel\nPNG", 1},
      {Sample("jpeg_truncated_premature_end.jpg").replace(".jpg", ".nope"), false, "", 0},
      {QString::fromStdString(test::SamplePath("")), false, "", 0},  // a folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const int before = wholeDecodes;
    pane.ShowFile(c.path);
    ASSERT_TRUE(Arrived(pane));
    EXPECT_EQ(pane.ShowsPicture(), c.shown);
    EXPECT_EQ(pane.Caption(), QString::fromUtf8(c.caption));
    EXPECT_EQ(wholeDecodes - before, c.decodes);
  }
  // Moving on before a result arrives: only the last selection is shown.
  pane.ShowFile(Sample("coffee_600x400.png"));
  pane.ShowFile(Sample("canon_s40_480x360.jpg"));
  ASSERT_TRUE(Arrived(pane));
  EXPECT_EQ(pane.Caption(), QStringLiteral("480 × 360 Pixel\nJPEG"));
  // The list and the name field naming one file in turn: it is read once.
  const int before = wholeDecodes;
  for (int i = 0; i < 2; ++i) {
    pane.ShowFile(Sample("coffee_600x400.png"));
    ASSERT_TRUE(Arrived(pane));
  }
  EXPECT_EQ(wholeDecodes - before, 1);
  EXPECT_EQ(pane.Caption(), QStringLiteral("600 × 400 Pixel\nPNG"));
}

TEST(FilePreviewPane, SitsBesideTheOpenDialogsListAndFollowsTheSelection) {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(nullptr, QString::fromStdString(test::SamplePath("")));
  dialog->show();
  test::Settle();
  auto* pane = dialog->findChild<FilePreviewPane*>();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  // As a click or an arrow key does: the file becomes the list's current one (the list fills in
  // the background, so until it is listed there is nothing to click).
  auto* model = dialog->findChild<QFileSystemModel*>();
  auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
  ASSERT_NE(model, nullptr);
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 300 && !pane->ShowsPicture(); ++i) {
    test::Settle(10);
    const QModelIndex file = model->index(Sample("canon_s40_480x360.jpg"));
    if (!file.isValid()) continue;
    const auto* proxy = qobject_cast<QAbstractProxyModel*>(list->model());
    list->setCurrentIndex(proxy ? proxy->mapFromSource(file) : file);
    Arrived(*pane);
  }
  EXPECT_TRUE(pane->ShowsPicture());
  EXPECT_EQ(pane->Caption(), QStringLiteral("480 × 360 Pixel\nJPEG"));
  dialog->hide();
}

// Typed, a name selects nothing current in the list: the pane follows the name field itself.
TEST(FilePreviewPane, FollowsANameTypedIntoTheOpenDialog) {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(nullptr, QString::fromStdString(test::SamplePath("")));
  dialog->show();
  test::Settle();
  auto* pane = dialog->findChild<FilePreviewPane*>();
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(name, nullptr);
  const struct {
    QString typed;
    const char* caption;
  } cases[] = {
      {QStringLiteral("coffee_600x400.png"), "600 × 400 Pixel\nPNG"},
      {QStringLiteral("coffee_600x400.pn"), ""},                      // names no file
      {Sample("canon_s40_480x360.jpg"), "480 × 360 Pixel\nJPEG"},  // a whole path
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    name->clear();
    QTest::keyClicks(name, c.typed);
    ASSERT_TRUE(Arrived(*pane));
    EXPECT_EQ(pane->ShowsPicture(), *c.caption != 0);
    EXPECT_EQ(pane->Caption(), QString::fromUtf8(c.caption));
  }
  dialog->hide();
}

}  // namespace
}  // namespace mondoray
