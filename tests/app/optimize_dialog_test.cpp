/*
 * Tests of the optimise dialog and of the main window's filter commands that open it. The dialog
 * tests call Prepare with a picture, then move the opacity and strength bars and check the preview
 * pane, the filtered preview bitmap, the count of filter runs and the histogram. The command tests
 * open a sample, answer the dialog through the scripted dialogs' onExec hook, and compare the
 * picture with a direct FilterImage call, with the state before, and with the state after undo.
 */
#include "app/optimize_dialog.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/histogram_widget.h"
#include "app/image_view.h"
#include "app/preview_pane.h"
#include "app/main_window.h"
#include "app/track_bar.h"
#include "app_fixture.h"
#include "engine/histogram.h"

namespace mondoray {
namespace {

using test::Sample;

// A press on the groove where value v lies: what a user's click does.
void ClickAt(TrackBar& bar, int value) {
  const int span = bar.width();
  // Each value gets one slot of width span/(range+1), and span/20 moves the press inside that
  // slot. For a 220-pixel bar from 0 to 10, value 9 lands at 9*220/11 + 11 = 191.
  const int x = (value - bar.minimum()) * span / (bar.maximum() - bar.minimum() + 1) + span / 20;
  QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, bar.height() / 3));
}

// The preview at most 400 pixels a side is shown pixel for pixel, centred, and after a slider
// move the pixels on screen are the filtered copy's; it takes neither focus nor zoom keys.
TEST(OptimizeDialog, ThePreviewIsShownPixelForPixel) {
  // Both a landscape and a portrait preview at the 400-pixel limit, so neither side is scaled
  // down.
  for (const QSize size : {QSize(400, 300), QSize(300, 400)}) {
    SCOPED_TRACE(size.width());
    OptimizeDialog dialog;
    dialog.show();
    Bitmap picture;
    test::MakeRGB(picture, size.width(), size.height(), [](int x, int y) {
      return Rgb{static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>((x ^ y) & 0xff), static_cast<uint8_t>(y * 3)};
    });
    // The filter is EdgeSharpen, so the pixels on screen differ from the unfiltered picture.
    dialog.Prepare(FilterType::EdgeSharpen, test::Copy(picture));
    dialog.Opacity().setValue(8);
    test::Settle();
    auto* pane = dialog.findChild<PreviewPane*>(QStringLiteral("ProfileImage"));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->focusPolicy(), Qt::NoFocus);
    const QRectF at = pane->PictureRect();
    // PictureRect is in logical pixels, so one preview pixel per device pixel means the size
    // divided by the device pixel ratio.
    EXPECT_EQ(at.size(), QSizeF(size) / pane->devicePixelRatioF());
    EXPECT_NEAR(at.center().x(), pane->width() / 2.0, 1.0);
    EXPECT_NEAR(at.center().y(), pane->height() / 2.0, 1.0);

    const QImage shown = pane->grab().toImage().convertToFormat(QImage::Format_RGB888);
    const Bitmap& filtered = dialog.Preview();
    // grab() renders in device pixels, so the logical origin is scaled back before pixels are
    // compared.
    const QPoint origin = (at.topLeft() * pane->devicePixelRatioF()).toPoint();
    bool same = true;
    for (int y = 0; y < filtered.Height() && same; ++y)
      for (int x = 0; x < filtered.Width() && same; ++x) {
        const Rgb p = filtered.RGBRow(y)[x];
        same = shown.pixelColor(origin + QPoint(x, y)) == QColor(p.r, p.g, p.b);
      }
    EXPECT_TRUE(same);
  }
}

TEST(OptimizeDialog, OneFilterAtShowOnePerUserMoveNoneFromCodeAndMovesNeverAccumulate) {
  // A 3×1 picture covers the smallest shapes the filter and the preview must still handle.
  for (const QSize size : {QSize(60, 40), QSize(3, 1)}) {
    SCOPED_TRACE(size.width());
    OptimizeDialog dialog;
    dialog.show();
    Bitmap picture;
    test::MakeRGB(picture, size.width(), size.height(), [](int x, int y) {
      return Rgb{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(100 + y), static_cast<uint8_t>(200 - x)};
    });
    dialog.Prepare(FilterType::ContrastEqualize, test::Copy(picture));
    // Prepare alone filters the preview once.
    EXPECT_EQ(dialog.PreviewFilterRuns(), 1);
    const Bitmap first = test::Copy(dialog.Preview());

    // Each value change adds one filter run.
    dialog.Opacity().setValue(7);  // as a user's drag or key would
    EXPECT_EQ(dialog.PreviewFilterRuns(), 2);
    dialog.Opacity().setValue(5);
    EXPECT_EQ(dialog.PreviewFilterRuns(), 3);
    // Back at 5, the preview matches the first one, so each run filters the prepared copy and not
    // the previous preview.
    EXPECT_TRUE(test::SamePixels(dialog.Preview(), first));
    dialog.Strength().setValue(9);
    dialog.Strength().setValue(5);
    EXPECT_TRUE(test::SamePixels(dialog.Preview(), first));
    // Both strength changes ran the filter, taking the count from 3 to 5, and the preview matches
    // the first one again.
    EXPECT_EQ(dialog.PreviewFilterRuns(), 5);

    // Showing it again sets the opacity from code: one filter only, the one of the showing.
    dialog.Opacity().setValue(3);
    const int before = dialog.PreviewFilterRuns();
    // Prepare puts the opacity back from 3 to 5 and costs exactly one run, so that reset does not
    // trigger a run of its own.
    dialog.Prepare(FilterType::ContrastEqualize, test::Copy(picture));
    EXPECT_EQ(dialog.PreviewFilterRuns(), before + 1);
    EXPECT_TRUE(test::SamePixels(dialog.Preview(), first));
  }
}

TEST(OptimizeDialog, TheThumbJumpsToTheClickAndTheHistogramShowsThePreview) {
  OptimizeDialog dialog;
  dialog.show();
  Bitmap picture;
  test::MakeGray(picture, 50, 20, [](int x, int) { return static_cast<uint8_t>(x * 5); });
  dialog.Prepare(FilterType::AutoEqualize, test::Copy(picture));
  test::Settle();
  ClickAt(dialog.Opacity(), 9);
  EXPECT_EQ(dialog.Opacity().value(), 9);
  ClickAt(dialog.Opacity(), 2);
  EXPECT_EQ(dialog.Opacity().value(), 2);
  // The histogram widget counts the filtered preview, not the source picture.
  EXPECT_EQ(dialog.Histogram().Histogram().gray, ComputeHistogram(dialog.Preview()).gray);
}

class OptimizeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.OpenFile(Sample("coffee_600x400.png"));
    ASSERT_TRUE(window.ImageLoaded());
    // A copy of the loaded picture, kept for the pixel comparisons after cancel and undo.
    before.Assign(window.CurrentSession().Image());
  }
  test::ScriptedDialogs dialogs;
  MainWindow window{dialogs, {}};
  Bitmap before;
};

TEST_F(OptimizeCommandTest, CaptionsAndBarsPerCommand) {
  struct Case {
    Command command;
    const char* caption;
    bool strengthShown;
  };
  const Case cases[] = {{Command::ContrastEqualize, "Kontrast", true},
                        {Command::DepthCorrection, "Tiefen Korrektur", false},
                        {Command::AutoEqualize, "Auto Equalize", false},
                        {Command::EdgeSharpen, "Schärfen", false},
                        {Command::WallisFilter, "Wallis Filter", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    dialogs.onExec = [&](QDialog& dialog) {
      auto& optimize = dynamic_cast<OptimizeDialog&>(dialog);
      EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
      EXPECT_EQ(optimize.Opacity().value(), 5);  // back to 5 at every showing
      EXPECT_EQ(optimize.Strength().isVisibleTo(&dialog), c.strengthShown);
      // The 600×400 sample is scaled to 400 wide: 400·400/600 = 266.67, which becomes 266 rows.
      EXPECT_EQ(optimize.Preview().Width(), 400);
      EXPECT_EQ(optimize.Preview().Height(), 266);
      EXPECT_TRUE(window.Busy());
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the user works in the dialog
      optimize.Opacity().setValue(8);
      // Strength changes only where its bar is shown, so the 3 set by ContrastEqualize must
      // survive the later commands.
      optimize.Strength().setValue(c.strengthShown ? 3 : optimize.Strength().value());
      return QDialog::Rejected;
    };
    window.Action(c.command)->trigger();
  }
  // The dialog object is shared by all commands, which is why this value carries over.
  EXPECT_EQ(window.Optimizer().Strength().value(), 3);  // kept between showings
  // Cancel left the picture and the undo store alone.
  EXPECT_TRUE(test::SamePixels(window.CurrentSession().Image(), before));
  EXPECT_FALSE(window.CurrentSession().undo.CanUndo());
  EXPECT_TRUE(window.ImageLoaded());
}

TEST_F(OptimizeCommandTest, ApplyingFiltersThePictureAsTheCoreDoesAndUndoReturnsIt) {
  dialogs.onExec = [&](QDialog& dialog) {
    auto& optimize = dynamic_cast<OptimizeDialog&>(dialog);
    optimize.Opacity().setValue(7);
    optimize.Strength().setValue(8);
    return QDialog::Accepted;
  };
  window.Action(Command::ContrastEqualize)->trigger();
  BitmapView expected;
  expected.Picture().Assign(before);
  Processor proc(expected);
  // The opacity bar's 7 reaches the core as 70, and strength 8 passes through unchanged.
  FilterImage(proc, FilterType::ContrastEqualize, 70, 8);
  EXPECT_TRUE(test::SamePixels(window.CurrentSession().Image(), expected.Picture()));
  const Rgb shown = expected.Picture().RGBRow(10)[10];
  // The view's display copy must show the filtered pixel, not the one before the filter.
  EXPECT_EQ(window.View().DisplayCopy().pixel(10, 10), qRgb(shown.r, shown.g, shown.b));
  window.Action(Command::Undo)->trigger();
  EXPECT_TRUE(test::SamePixels(window.CurrentSession().Image(), before));
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

}  // namespace
}  // namespace mondoray
