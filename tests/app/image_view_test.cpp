#include "app/image_view.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <cstring>
#include <vector>

#include "app_fixture.h"
#include "engine/processor.h"
#include "engine/display_rows.h"
#include "geometry/rotate.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::Settle;

class ImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MakeRGB(model.Picture(), 400, 200, [](int x, int y) {
      return Rgb{static_cast<uint8_t>(x / 2), static_cast<uint8_t>(y), static_cast<uint8_t>((x + y) / 3)};
    });
    view = std::make_unique<ImageView>(model);
    view->resize(200, 200);
    view->show();
    Settle();
  }
  void Drag(QPoint from, QPoint to) {
    QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &release);
  }

  // The view's horizontal scroll bar when it shows, else nullptr.
  const QScrollBar* HorizontalScrollBar() const {
    for (const QScrollBar* bar : view->findChildren<QScrollBar*>())
      if (bar->orientation() == Qt::Horizontal && bar->isVisible()) return bar;
    return nullptr;
  }

  BitmapView model;
  std::unique_ptr<ImageView> view;
};

TEST_F(ImageViewTest, AutoFitFollowsTheWindowAndAFreeZoomStays) {
  view->SetAutoFit(true);
  EXPECT_DOUBLE_EQ(view->ZoomPercent(), 50.0);  // 400 wide into 200
  view->resize(100, 300);
  Settle();
  EXPECT_DOUBLE_EQ(view->ZoomPercent(), 25.0);
  view->SetZoomPercent(100.0);
  EXPECT_FALSE(view->AutoFit());
  view->resize(300, 300);
  Settle();
  EXPECT_DOUBLE_EQ(view->ZoomPercent(), 100.0);
}

// The fast display comes at once; the filtered one replaces it shortly after, and only the
// filtered one is a smooth downscale.
TEST_F(ImageViewTest, AFastDisplayFirstAndASmoothOneShortlyAfter) {
  view->SetAutoFit(true);
  view->repaint();
  EXPECT_FALSE(view->SmoothReady());
  Settle(300);
  EXPECT_TRUE(view->SmoothReady());
  const QImage shown = view->grab().toImage();
  // Columns 2k and 2k+1 of red are k; the smooth half-size picture averages them.
  const QRgb pixel = shown.pixel(100, 100);
  EXPECT_NEAR(qRed(pixel), 100, 1);
  view->SetZoomPercent(30.0);
  EXPECT_FALSE(view->SmoothReady());
}

TEST_F(ImageViewTest, NestedPaintLocksShowTheOldPictureUntilTheLastUnlock) {
  view->SetZoomPercent(100.0);
  const QImage before = view->DisplayCopy();
  view->LockPaint();
  view->LockPaint();
  Processor proc(model);
  Rotate(proc, 90, RotateAntialias::Fast, -1);
  EXPECT_EQ(view->DisplayCopy(), before);
  view->UnlockPaint();
  EXPECT_EQ(view->DisplayCopy(), before);
  view->UnlockPaint();
  EXPECT_EQ(view->DisplayCopy().size(), QSize(200, 400));
  view->UnlockPaint();  // one too many does no harm
  EXPECT_FALSE(view->PaintLocked());
}

// At any zoom and position, a drag selects image pixels and stops at the picture's edges.
TEST_F(ImageViewTest, ADragSelectsUpToTheEdgesAtAnyZoom) {
  view->resize(300, 300);
  view->SetSelectMode(true);
  // 50 %: the picture (200 x 100 on screen) lies inside the window; a drag from outside it to
  // outside it selects everything.
  view->SetZoomPercent(50.0);
  Drag(QPoint(-40, -40), QPoint(400, 1000));
  SelectionMask* mask = model.ActiveSelection();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(QRect(QPoint(mask->x1, mask->y1), QPoint(mask->x2, mask->y2)), QRect(0, 0, 400, 200));
  // 100 %: one image pixel per device pixel (the picture, 200 high, lies centred above the
  // horizontal scroll bar that its width of 400 brings).
  view->SetZoomPercent(100.0);
  const QScrollBar* across = HorizontalScrollBar();
  ASSERT_NE(across, nullptr);
  const QPoint corner = view->ImagePixelAt(QPointF(10, 60));
  EXPECT_EQ(corner.y(), 60 - (view->height() - across->height() - 200) / 2);
  const double ratio = view->devicePixelRatioF();
  Drag(QPoint(10, 60), QPoint(10 + static_cast<int>(30 / ratio), 60 + static_cast<int>(20 / ratio)));
  mask = model.ActiveSelection();
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(QRect(QPoint(mask->x1, mask->y1), QPoint(mask->x2, mask->y2)), QRect(corner, corner + QPoint(30, 20)));
  // 200 %, panned: the drag's corners map to the pixels under them.
  view->SetZoomPercent(200.0);
  Drag(QPoint(20, 30), QPoint(120, 90));
  mask = model.ActiveSelection();
  ASSERT_NE(mask, nullptr);
  const QPoint from = view->ImagePixelAt(QPointF(20, 30)), to = view->ImagePixelAt(QPointF(120, 90));
  EXPECT_EQ(QRect(QPoint(mask->x1, mask->y1), QPoint(mask->x2, mask->y2)), QRect(from, to));
  EXPECT_EQ(to - from, QPoint(50, 30));

  view->SetSelectMode(false);
  EXPECT_EQ(model.ActiveSelection(), nullptr);
  // Panning again: a drag moves the picture instead of selecting.
  const QPoint before = view->ImagePixelAt(QPointF(150, 150));
  Drag(QPoint(150, 150), QPoint(100, 150));
  EXPECT_EQ(view->ImagePixelAt(QPointF(150, 150)).x(), before.x() + 25);
  EXPECT_EQ(model.ActiveSelection(), nullptr);
}

// Dragged left and up, the band covers the pixels the selection will hold, also for two pixels;
// the ants run only while there is a selection to draw.
TEST_F(ImageViewTest, TheBandIsTheSelectionToComeInAnyDirectionAndTheAntsRunOnlyWithOne) {
  view->resize(300, 300);
  view->SetSelectMode(true);
  view->SetZoomPercent(200.0);
  EXPECT_FALSE(view->AntsRunning());
  const QPoint from(120, 90), to(20, 30);
  for (const QPoint end : {to, from + QPoint(-2, -2)}) {
    SCOPED_TRACE(end.x());
    QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    QMouseEvent move(QEvent::MouseMove, end, view->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
    const QRect band = view->ShownSelection();
    EXPECT_TRUE(view->AntsRunning());
    QMouseEvent release(QEvent::MouseButtonRelease, end, view->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(view.get(), &release);
    const SelectionMask* mask = model.ActiveSelection();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(band, QRect(QPoint(mask->x1, mask->y1), QPoint(mask->x2, mask->y2)));
    EXPECT_EQ(band, QRect(view->ImagePixelAt(QPointF(end)), view->ImagePixelAt(QPointF(from))));
  }
  EXPECT_EQ(view->ShownSelection().size(), QSize(2, 2));
  EXPECT_TRUE(view->AntsRunning());
  model.Deselect();
  EXPECT_FALSE(view->AntsRunning());
}

// In "Auswahl" the left button selects; the middle button still pans.
TEST_F(ImageViewTest, TheMiddleButtonPansInAnyMode) {
  view->SetSelectMode(true);
  view->SetZoomPercent(200.0);
  const QPoint before = view->ImagePixelAt(QPointF(150, 150));
  const QPoint from(150, 150), to(100, 150);
  QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::MiddleButton, Qt::MiddleButton,
                    Qt::NoModifier);
  QApplication::sendEvent(view.get(), &press);
  QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
  QApplication::sendEvent(view.get(), &move);
  QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::MiddleButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(view.get(), &release);
  EXPECT_EQ(view->ImagePixelAt(QPointF(150, 150)).x(), before.x() + 25);
  EXPECT_EQ(model.ActiveSelection(), nullptr);
}

// A picture larger than the view brings scroll bars for the sides it overflows; they show the
// part seen and move the picture, to its far edges, which stay reachable beside the bars.
TEST_F(ImageViewTest, ScrollBarsShowAndMoveThePartSeen) {
  view->resize(300, 300);
  view->SetAutoFit(true);
  EXPECT_EQ(HorizontalScrollBar(), nullptr);
  view->SetZoomPercent(100.0);  // 400 x 200 in 300 x 300: across only
  const QScrollBar* across = HorizontalScrollBar();
  ASSERT_NE(across, nullptr);
  for (const QScrollBar* bar : view->findChildren<QScrollBar*>()) {
    if (bar->orientation() == Qt::Vertical) {
      EXPECT_FALSE(bar->isVisible());
    }
  }
  EXPECT_EQ(across->maximum(), 400 - 300);
  EXPECT_EQ(across->value(), 50);  // the zoom keeps the middle of the picture in the middle
  const_cast<QScrollBar*>(across)->setValue(across->maximum());
  EXPECT_EQ(view->ImagePixelAt(QPointF(299, 100)).x(), 399);  // the last column, beside the edge
  QTest::keyClick(view.get(), Qt::Key_Right);  // the keys still pan, and the bar follows
  EXPECT_EQ(across->value(), across->maximum());
  QTest::keyClick(view.get(), Qt::Key_Left);
  EXPECT_EQ(across->value(), across->maximum() - 48);
  view->SetZoomPercent(300.0);  // 1200 x 600: both ways
  int shown = 0;
  for (const QScrollBar* bar : view->findChildren<QScrollBar*>()) shown += bar->isVisible();
  EXPECT_EQ(shown, 2);
  view->SetAutoFit(true);
  EXPECT_EQ(HorizontalScrollBar(), nullptr);
}

// The keyboard path to a crop: Ctrl+A, then Shift+arrows move the lower right corner.
TEST_F(ImageViewTest, CtrlAAndShiftArrowsSelectFromTheKeyboard) {
  view->SetSelectMode(true);
  QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view->ShownSelection(), QRect(0, 0, 400, 200));
  for (int i = 0; i < 3; ++i) QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(view.get(), Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(view->ShownSelection(), QRect(0, 0, 397, 190));
  QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
  QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);  // not past the picture
  EXPECT_EQ(view->ShownSelection(), QRect(0, 0, 397, 200));
  EXPECT_TRUE(view->AntsRunning());
}

TEST_F(ImageViewTest, OneHundredPercentIsOneImagePixelPerDevicePixel) {
  view->SetZoomPercent(100.0);
  const qreal ratio = view->devicePixelRatioF();
  const QPoint a = view->ImagePixelAt(QPointF(10, 10));
  const QPoint b = view->ImagePixelAt(QPointF(10 + 50 / ratio, 10));
  EXPECT_EQ(b.x() - a.x(), 50);
}

// Rows copied to the screen as ContrastEqualize finishes them, under the paint lock: the screen shows
// the new picture after the unlock whether every row came, one did not, or the picture changed
// again after they came.
TEST_F(ImageViewTest, RowsCopiedAsTheyAreFinishedShowThePictureAfterTheUnlock) {
  view->SetZoomPercent(100.0);
  const auto shows = [&](const char* what) {
    const Bitmap& picture = model.Picture();
    const QImage& shown = view->DisplayCopy();
    ASSERT_EQ(shown.size(), QSize(picture.Width(), picture.Height())) << what;
    std::vector<uint8_t> row(3 * static_cast<size_t>(picture.Width()));
    for (int y = 0; y < picture.Height(); ++y) {
      DisplayRowBGR(picture, y, row.data());
      ASSERT_EQ(std::memcmp(shown.constScanLine(y), row.data(), row.size()), 0) << what << ", row " << y;
    }
  };
  const struct {
    const char* what;
    int skippedRow;  // -1: none
    bool changedAfter;
  } cases[] = {{"every row", -1, false}, {"a row missing", 137, false}, {"a change after the rows", -1, true}};
  double amount = 0.2;
  for (const auto& c : cases) {
    Processor proc(model);
    view->LockPaint();
    view->BeginRowCopies();
    ContrastEqualize(proc, amount += 0.2, [&](int y) {
      if (y != c.skippedRow) view->CopyFinishedRow(model.Picture(), y);
    });
    if (c.changedAfter) Rotate(proc, 180, RotateAntialias::Fast, -1);
    view->EndRowCopies();
    view->UnlockPaint();
    shows(c.what);
  }
}

}  // namespace
}  // namespace mondoray
