// The tone-curve dialog, its live preview on the main view and its curve control.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "app/curve_control.h"
#include "app/curve_dialog.h"
#include "app/image_view.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "curves/apply_curves.h"

namespace mondoray {
namespace {

using test::Settle;

// A curve that changes every level: the midtones up.
void Brighten(ToneCurves& curves) { curves.AllPoints().AddPoint({128, 190}, false); }

class CurvePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MakeRGB(model.Picture(), 120, 80, [](int x, int y) {
      return Rgb{static_cast<uint8_t>(2 * x), static_cast<uint8_t>(3 * y), static_cast<uint8_t>(x + y)};
    });
    model.Update();
    view.resize(120, 80);
    view.show();
    view.SetZoomPercent(100.0);
    Settle();
  }
  // The picture as the view shows it (at 100 % and this size, one to one).
  QImage Shown() { return view.grab().toImage().convertToFormat(QImage::Format_RGB888); }
  static QRgb Pixel(const Bitmap& image, int x, int y) {
    const Rgb c = image.RGBRow(y)[x];
    return qRgb(c.r, c.g, c.b);
  }

  BitmapView model;
  ImageView view{model};
  ToneCurves curves;
};

TEST_F(CurvePreviewTest, TheViewShowsTheCurvedPixelsInsideTheSelectionAndThePlainOnesOutside) {
  ASSERT_EQ(view.ImagePixelAt(QPointF(0, 0)), QPoint(0, 0));
  view.SetCurvePreview(&curves);
  const QImage plain = Shown();
  EXPECT_EQ(plain.pixel(30, 20), Pixel(model.Picture(), 30, 20));  // identity: the plain picture

  Brighten(curves);
  model.SelectRect(10, 10, 59, 49);
  view.update();
  Bitmap curved;
  curved.Assign(model.Picture());
  ApplyCurvestoIEBitmap(curves, curved);
  const QImage shown = Shown();
  for (const QPoint p : {QPoint(10, 10), QPoint(59, 49), QPoint(30, 20)}) EXPECT_EQ(shown.pixel(p), Pixel(curved, p.x(), p.y()));
  for (const QPoint p : {QPoint(9, 10), QPoint(60, 49), QPoint(100, 70)}) EXPECT_EQ(shown.pixel(p), Pixel(model.Picture(), p.x(), p.y()));
  EXPECT_NE(Pixel(curved, 30, 20), Pixel(model.Picture(), 30, 20));

  view.SetCurvePreview(nullptr);
  EXPECT_EQ(Shown().pixel(30, 20), Pixel(model.Picture(), 30, 20));
}

TEST(CurveControl, DrawsTheGraphAtRatioOne) {
  ToneCurves curves;
  ToneCurveEditor editor(curves);
  editor.Layout().SetBorderFixed(50);
  CurveControl control(editor);
  control.resize(300, 300);
  control.show();
  Settle();
  const QImage shown = control.grab().toImage();
  ASSERT_EQ(shown.size(), QSize(300, 300));
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::white));       // outside the graph
  EXPECT_EQ(shown.pixelColor(100, 60), QColor(Qt::white));    // inside, off every line
  EXPECT_EQ(shown.pixelColor(25, 150), QColor(Qt::black));    // the left border
  // A grid column: somewhere along it the dotted grey line shows.
  const int column = editor.GridColumns().at(0);
  bool grey = false;
  for (int y = 30; y < 270; ++y) grey = grey || shown.pixelColor(column, y) == QColor(127, 127, 127);
  EXPECT_TRUE(grey) << column;
  // The identity's end point at (255, 255): its centre is black.
  const auto centre = editor.PointCentres().back();
  EXPECT_EQ(shown.pixelColor(static_cast<int>(centre[0]), static_cast<int>(centre[1])), QColor(Qt::black));
}

// A drag whose release never arrives (a grab, a workspace switch) ends at the next move without
// the button, or when the control loses the focus: the point does not follow the bare pointer.
TEST(CurveControl, ADragWithALostReleaseEnds) {
  for (const bool byFocus : {false, true}) {
    SCOPED_TRACE(byFocus ? "focus lost" : "move without button");
    ToneCurves curves;
    ToneCurveEditor editor(curves);
    CurveControl control(editor);
    control.resize(300, 300);
    control.show();
    control.setFocus();
    Settle();
    const auto end = editor.PointCentres().back();  // the identity's top end, dragged down
    const QPointF start(end[0], end[1]);
    QTest::mousePress(&control, Qt::LeftButton, Qt::NoModifier, start.toPoint());
    QMouseEvent drag(QEvent::MouseMove, start + QPointF(0, 40), control.mapToGlobal(start + QPointF(0, 40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&control, &drag);
    ASSERT_NE(curves.EditMode(), CurveEditMode::None);
    if (byFocus) {
      control.clearFocus();
      QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QApplication::sendEvent(&control, &out);
    }
    const double y = curves.Points().Data(curves.Points().Count() - 1).y;
    for (const double dy : {80.0, 120.0}) {
      QMouseEvent bare(QEvent::MouseMove, start + QPointF(0, dy), control.mapToGlobal(start + QPointF(0, dy)),
                       Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(&control, &bare);
    }
    EXPECT_EQ(curves.EditMode(), CurveEditMode::None);
    EXPECT_EQ(curves.Points().Data(curves.Points().Count() - 1).y, y);  // stayed where the drag left it
  }
}

class ToneCurveCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.OpenFile(test::Sample("coffee_600x400.png"));
    ASSERT_TRUE(window.ImageLoaded());
    before.Assign(window.CurrentSession().Image());
  }
  Bitmap& Image() { return window.CurrentSession().Image(); }

  test::ScriptedDialogs dialogs;
  MainWindow window{dialogs, {}};
  Bitmap before;
};

TEST_F(ToneCurveCommandTest, OkCancelEscAndUndo) {
  struct Case {
    const char* name;
    bool bend;       // the user shapes the curve
    bool selection;  // a rectangle is selected in the view
    int result;
    bool changes;
  };
  const Case cases[] = {
      {"Cancel", true, false, QDialog::Rejected, false},
      {"Ok untouched", false, false, QDialog::Accepted, false},
      {"Ok", true, false, QDialog::Accepted, true},
      {"Ok with a selection", true, true, QDialog::Accepted, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.CurrentSession().View().Deselect();
    if (c.selection) window.CurrentSession().View().SelectRect(100, 100, 199, 149);
    bool previewed = false;
    dialogs.onExec = [&](QDialog& dialog) {
      auto& curves = dynamic_cast<CurveDialog&>(dialog);
      EXPECT_EQ(dialog.windowTitle(), "RGB Kurve");
      EXPECT_EQ(curves.Curves().AllPoints().Count(), 2);  // every opening starts from the identity
      previewed = window.View().HasCurvePreview();
      if (c.bend) Brighten(curves.Curves());
      return c.result;
    };
    window.Action(Command::ToneCurve)->trigger();
    EXPECT_TRUE(previewed);
    EXPECT_FALSE(window.View().HasCurvePreview());  // no preview once closed
    EXPECT_EQ(!test::SamePixels(Image(), before), c.changes);
    if (c.selection) {
      EXPECT_EQ(Image().RGBRow(10)[10], before.RGBRow(10)[10]);
      EXPECT_NE(Image().RGBRow(120)[150], before.RGBRow(120)[150]);
    }
    // The store holds the picture as it was before the dialog.
    window.Action(Command::Undo)->trigger();
    EXPECT_TRUE(test::SamePixels(Image(), before));
  }
}

TEST_F(ToneCurveCommandTest, AFailureInTheDialogIsToldAndLeavesNoPreview) {
  dialogs.onExec = [](QDialog& dialog) -> int {
    Brighten(dynamic_cast<CurveDialog&>(dialog).Curves());
    throw std::runtime_error("dialog failed");
  };
  window.Action(Command::ToneCurve)->trigger();
  EXPECT_EQ(dialogs.messages, QStringList{"dialog failed"});
  EXPECT_FALSE(window.View().HasCurvePreview());
  EXPECT_FALSE(window.Busy());
  EXPECT_TRUE(window.ImageLoaded());
  EXPECT_TRUE(test::SamePixels(Image(), before));
}

TEST_F(ToneCurveCommandTest, TheKeyboardShapesTheCurve) {
  dialogs.onExec = [&](QDialog& dialog) {
    auto& curves = dynamic_cast<CurveDialog&>(dialog);
    CurveControl& control = curves.Control();
    EXPECT_TRUE(control.focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(control.accessibleDescription().isEmpty());
    dialog.show();
    control.setFocus();
    // A point halfway along the identity, lifted by 20 levels.
    QTest::keyClick(&control, Qt::Key_PageUp);
    QTest::keyClick(&control, Qt::Key_Insert);
    QTest::keyClick(&control, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(&control, Qt::Key_Up, Qt::ShiftModifier);
    const CurvePointList& points = curves.Curves().Points();
    EXPECT_EQ(points.Count(), 3);
    EXPECT_EQ(points.Data(1).y - points.Data(1).x, 20);
    dialog.hide();
    return QDialog::Accepted;
  };
  window.Action(Command::ToneCurve)->trigger();
  EXPECT_GT(Image().RGBRow(200)[300].r, before.RGBRow(200)[300].r);
}

TEST_F(ToneCurveCommandTest, EscCancelsTheRealDialog) {
  dialogs.onExec = [](QDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    return dialog.exec();
  };
  window.Action(Command::ToneCurve)->trigger();
  EXPECT_TRUE(test::SamePixels(Image(), before));
  EXPECT_FALSE(window.View().HasCurvePreview());
}

}  // namespace
}  // namespace mondoray
