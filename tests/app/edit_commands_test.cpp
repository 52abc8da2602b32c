// The view and edit commands of the main window: zoom, undo, selection and crop, rotation,
// resizing, the about box and the home page.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "app/about_box.h"
#include "app/image_view.h"
#include "app/main_window.h"
#include "app/resize_dialog.h"
#include "app_fixture.h"

namespace mondoray {
namespace {

using test::Settle;

using EditCommandsTest = test::PhotoWindowTest;

// A checkable action has toggled itself before its handler runs; the handler must not invert
// it once more.
TEST_F(EditCommandsTest, ZoomFitTogglesOnceAndZoom100SwitchesItOff) {
  QAction* fit = window.Action(Command::ZoomFit);
  EXPECT_TRUE(fit->isChecked());
  Trigger(Command::ZoomFit);
  EXPECT_FALSE(window.View().AutoFit());
  EXPECT_FALSE(fit->isChecked());
  Trigger(Command::ZoomFit);
  EXPECT_TRUE(window.View().AutoFit());
  EXPECT_TRUE(fit->isChecked());
  Trigger(Command::Zoom100);
  EXPECT_FALSE(window.View().AutoFit());
  EXPECT_FALSE(fit->isChecked());
  EXPECT_DOUBLE_EQ(window.View().ZoomPercent(), 100.0);
}

TEST_F(EditCommandsTest, CropToTheSelectionThenUndoRestoresTheWholePicture) {
  Bitmap whole;
  whole.Assign(Image());
  Trigger(Command::Select);
  ASSERT_TRUE(window.Action(Command::Crop)->isEnabled());
  window.CurrentSession().View().SelectRect(10, 20, 109, 69);
  Trigger(Command::Crop);
  EXPECT_EQ(Image().Width(), 100);
  EXPECT_EQ(Image().Height(), 50);
  EXPECT_FALSE(window.Action(Command::Select)->isChecked());
  EXPECT_FALSE(window.Action(Command::Crop)->isEnabled());
  EXPECT_EQ(window.CurrentSession().View().ActiveSelection(), nullptr);
  EXPECT_EQ(window.View().DisplayCopy().size(), QSize(100, 50));
  Trigger(Command::Undo);
  EXPECT_TRUE(test::SamePixels(Image(), whole));
  EXPECT_TRUE(window.CurrentSession().undo.CanUndo());  // the snapshot stays

  // Without a selection the picture stays, but the snapshot is still taken.
  window.CurrentSession().undo.Clear();
  Trigger(Command::Select);
  Trigger(Command::Crop);
  EXPECT_EQ(Image().Width(), 600);
  EXPECT_TRUE(window.CurrentSession().undo.CanUndo());
}

// Cropping from the keyboard alone.
TEST_F(EditCommandsTest, CtrlAThreeShiftLeftAndCropNarrowThePictureByThree) {
  Trigger(Command::Select);
  QTest::keyClick(&window.View(), Qt::Key_A, Qt::ControlModifier);
  for (int i = 0; i < 3; ++i) QTest::keyClick(&window.View(), Qt::Key_Left, Qt::ShiftModifier);
  Trigger(Command::Crop);
  EXPECT_EQ(QSize(Image().Width(), Image().Height()), QSize(597, 400));
}

TEST_F(EditCommandsTest, TwoLeftTurnsEqualTwoRightTurnsAndUndoTakesBackTheLastTurn) {
  Bitmap start;
  start.Assign(Image());
  Trigger(Command::RotateLeft);
  EXPECT_EQ(Image().Width(), 400);
  EXPECT_EQ(window.View().DisplayCopy().size(), QSize(400, 600));
  Trigger(Command::RotateLeft);
  Bitmap left;
  left.Assign(Image());
  Trigger(Command::RotateRight);
  Trigger(Command::RotateRight);
  EXPECT_TRUE(test::SamePixels(Image(), start));
  Trigger(Command::RotateRight);
  Trigger(Command::RotateRight);
  EXPECT_TRUE(test::SamePixels(Image(), left));
  Trigger(Command::Undo);
  EXPECT_EQ(Image().Width(), 400);  // one turn back
}

// "Rückgängig" takes back exactly the last command: after equalizing and a turn, the turn.
TEST_F(EditCommandsTest, UndoAfterEqualizeAndATurnKeepsTheEqualize) {
  dialogs.onExec = [](QDialog&) { return QDialog::Accepted; };
  Trigger(Command::AutoEqualize);
  Bitmap equalized;
  equalized.Assign(Image());
  Trigger(Command::RotateLeft);
  Trigger(Command::Undo);
  EXPECT_TRUE(test::SamePixels(Image(), equalized));
}

// Esc while a command works stops it; the picture and the undo store are as before, and no
// message is shown.
TEST_F(EditCommandsTest, EscDuringAResizeCancelsIt) {
  Trigger(Command::RotateLeft);  // the store now holds the unturned picture
  Bitmap before;
  before.Assign(Image());
  dialogs.onExec = [&](QDialog& dialog) {
    auto& resize = dynamic_cast<ResizeDialog&>(dialog);
    dialog.show();
    Settle();
    resize.AspectRatio().setChecked(false);
    resize.WidthEdit().setText(QStringLiteral("6000"));
    resize.HeightEdit().setText(QStringLiteral("6000"));
    // Delivered when the work first lets events in.
    QApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    dialog.hide();
    return QDialog::Accepted;
  };
  Trigger(Command::Resize);
  EXPECT_TRUE(test::SamePixels(Image(), before));
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_FALSE(window.Busy());
  EXPECT_TRUE(window.ImageLoaded());
  Trigger(Command::Undo);
  EXPECT_EQ(Image().Width(), 600);
}

TEST_F(EditCommandsTest, ATurnDropsTheSelection) {
  Trigger(Command::Select);
  window.CurrentSession().View().SelectRect(0, 0, 9, 9);
  Trigger(Command::RotateRight);
  EXPECT_EQ(window.CurrentSession().View().ActiveSelection(), nullptr);
}

TEST_F(EditCommandsTest, ResizeDialogStartsFromThePictureAndCouplesTheSides) {
  struct Step {
    bool keepAspect;
    const char* width;
    const char* height;  // typed after the width; nullptr to leave the coupled value
    int accept;
    QSize expected;
    bool refused = false;  // the core's message is shown
  };
  const Step steps[] = {
      {true, "300", nullptr, QDialog::Accepted, {300, 200}},
      {false, "150", "150", QDialog::Accepted, {150, 150}},  // stretched
      {false, "abc", nullptr, QDialog::Accepted, {150, 150}},  // nothing resampled
      {false, "100000", "100000", QDialog::Accepted, {150, 150}, true},  // beyond the pixel limit
      {true, "10", nullptr, QDialog::Rejected, {150, 150}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.width);
    const QSize before(Image().Width(), Image().Height());
    const qsizetype messages = dialogs.messages.size();
    window.View().SetAutoFit(true);
    bool seen = false;
    dialogs.onExec = [&](QDialog& dialog) {
      auto& resize = dynamic_cast<ResizeDialog&>(dialog);
      dialog.show();  // the showing fills the edits
      Settle();
      seen = true;
      EXPECT_EQ(dialog.windowTitle(), "Bildgröße ändern");
      EXPECT_EQ(resize.WidthEdit().text(), QString::number(before.width()));
      EXPECT_EQ(resize.HeightEdit().text(), QString::number(before.height()));
      EXPECT_EQ(resize.Filter().currentText(), "Lanczos3");
      resize.AspectRatio().setChecked(step.keepAspect);
      resize.WidthEdit().setText(QString::fromLatin1(step.width));
      if (step.keepAspect) {
        EXPECT_EQ(resize.HeightEdit().text().toInt(),
                  qRound(QString::fromLatin1(step.width).toInt() * double(before.height()) / before.width()));
      }
      if (step.height) resize.HeightEdit().setText(QString::fromLatin1(step.height));
      if (!step.keepAspect) {
        EXPECT_EQ(resize.WidthEdit().text(), QString::fromLatin1(step.width));  // no coupling
      }
      dialog.hide();
      return step.accept;
    };
    Trigger(Command::Resize);
    EXPECT_TRUE(seen);
    EXPECT_EQ(QSize(Image().Width(), Image().Height()), step.expected);
    ASSERT_EQ(dialogs.messages.size() - messages, step.refused ? 1 : 0);
    if (step.refused) {
      EXPECT_TRUE(dialogs.messages.back().contains("more than the limit"));
    }
    // OK ends at 100 %, resampled or not; Cancel and a refused size change nothing.
    EXPECT_EQ(window.View().AutoFit(), step.accept != QDialog::Accepted || step.refused);
  }
  // "Aspect ratio" keeps its last state between showings.
  EXPECT_TRUE(window.Resizer().AspectRatio().isChecked());
  // Undo returns to the picture before the last resize that was done.
  Trigger(Command::Undo);
  EXPECT_EQ(QSize(Image().Width(), Image().Height()), QSize(300, 200));
}

TEST_F(EditCommandsTest, AboutBoxAndHomePage) {
  QString title;
  dialogs.onExec = [&](QDialog& dialog) {
    title = dialog.windowTitle();
    EXPECT_NE(dynamic_cast<AboutBox*>(&dialog), nullptr);
    return QDialog::Rejected;
  };
  Trigger(Command::About);
  EXPECT_EQ(title, "Über Mondoray");
  // "Nach Updates suchen": the page the build names, else (a default build) the manual made from
  // the README, beside the program here.
  Trigger(Command::CheckForUpdates);
  ASSERT_EQ(dialogs.urls.size(), 1);
  const QUrl address = dialogs.urls[0];
  if (QStringLiteral(MONDORAY_HOME_PAGE).isEmpty()) {
    ASSERT_TRUE(address.isLocalFile()) << address.toString().toStdString();
    QFile manual(address.toLocalFile());
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly)) << address.toString().toStdString();
    const QString page = QString::fromUtf8(manual.readAll());
    EXPECT_TRUE(page.contains(QStringLiteral("<table>")));                  // the README's tables
    EXPECT_TRUE(page.contains(QStringLiteral("Nach Updates suchen")) ||  // its text, whole
                page.contains(QStringLiteral("Quick start")));
  } else {
    EXPECT_EQ(address, QUrl(QStringLiteral(MONDORAY_HOME_PAGE)));
  }
  EXPECT_TRUE(dialogs.messages.isEmpty());
  // Without a browser the user still learns the address.
  dialogs.browser = false;
  Trigger(Command::CheckForUpdates);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains(address.toString()));
}

}  // namespace
}  // namespace mondoray
