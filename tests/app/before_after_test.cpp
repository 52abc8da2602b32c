// "Vorher": the colour original shown in place of the picture, lined up with it, until a second
// press or a change of the picture.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <cstring>

#include "app/image_view.h"
#include "app/main_window.h"
#include "app_fixture.h"

namespace mondoray {
namespace {

using test::Sample;

class BeforeAfterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.OpenFile(Sample("coffee_600x400.png"));
    ASSERT_TRUE(window.ImageLoaded());
  }
  void Trigger(Command command) { window.Action(command)->trigger(); }
  bool ShowingOriginal() {
    const bool checked = window.Action(Command::ShowOriginal)->isChecked();
    const QString panel = window.findChild<QLabel*>(QStringLiteral("OriginalPanel"))->text();
    EXPECT_EQ(checked, window.View().ShowingInstead());
    EXPECT_EQ(panel, checked ? QStringLiteral("Vorher") : QString());
    return checked;
  }
  // The view shows exactly picture (a colour one).
  bool Shows(const Bitmap& original) {
    const QImage& shown = window.View().DisplayCopy();
    if (original.Format() != PixelFormat::Rgb24 || shown.format() != QImage::Format_BGR888 ||
        shown.size() != QSize(original.Width(), original.Height()))
      return false;
    for (int y = 0; y < original.Height(); ++y)
      if (std::memcmp(shown.constScanLine(y), original.GetScanLine(y), static_cast<size_t>(original.Width()) * 3) != 0)
        return false;
    return true;
  }
  bool ShowsTheOriginal() { return Shows(window.CurrentSession().OriginalAsEdited()); }

  test::ScriptedDialogs dialogs;
  MainWindow window{dialogs, {}};
};

TEST_F(BeforeAfterTest, ShowsTheOriginalLinedUpAndReturnsOnASecondPressOrAnEdit) {
  EXPECT_FALSE(ShowingOriginal());
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.View().setFocus();
  window.View().SetZoomPercent(50);
  QTest::keyClick(&window.View(), Qt::Key_V);  // the shortcut, from the picture
  EXPECT_TRUE(ShowingOriginal());
  EXPECT_TRUE(ShowsTheOriginal());
  EXPECT_EQ(window.View().ZoomPercent(), 50);
  Trigger(Command::ShowOriginal);
  EXPECT_FALSE(ShowingOriginal());
  EXPECT_TRUE(Shows(window.CurrentSession().Image()));
  EXPECT_FALSE(ShowsTheOriginal());

  // Turned and cropped like the picture.
  Trigger(Command::RotateLeft);
  Trigger(Command::Select);
  window.CurrentSession().View().SelectRect(10, 20, 209, 419);
  Trigger(Command::Crop);
  Trigger(Command::ShowOriginal);
  EXPECT_TRUE(ShowingOriginal());
  EXPECT_TRUE(ShowsTheOriginal());
  EXPECT_EQ(window.View().DisplayCopy().size(), QSize(200, 400));

  // A filter applied meanwhile shows the picture again.
  dialogs.onExec = [](QDialog&) { return QDialog::Accepted; };
  Trigger(Command::AutoEqualize);
  EXPECT_FALSE(ShowingOriginal());

  // Another photo: its own original.
  Trigger(Command::ShowOriginal);
  window.OpenFile(Sample("canon_s40_480x360.jpg"));
  EXPECT_FALSE(ShowingOriginal());
  Trigger(Command::ShowOriginal);
  EXPECT_TRUE(ShowsTheOriginal());
  EXPECT_EQ(window.View().DisplayCopy().size(), QSize(480, 360));
}

}  // namespace
}  // namespace mondoray
