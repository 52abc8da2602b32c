#pragma once
// The main window's picture: shows the view model's image at a fit or a free zoom, pans with the
// mouse, and draws a fast (unfiltered) display at once and a smooth one shortly after. It keeps
// one display copy of the picture in screen form, made again whenever the model tells of a change.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include <QImage>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

class QPainter;

#include "curves/tone_curves.h"
#include "desktop/view_geometry.h"
#include "engine/image_view.h"

namespace mondoray {

class ImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ImageView(BitmapView& model, QWidget* parent = nullptr);
  ~ImageView() override;

  // On: the whole picture fits the window and follows its size. Off: the zoom stays.
  bool AutoFit() const { return geometry_.AutoFit(); }
  void SetAutoFit(bool on);
  // 100 is one image pixel per device pixel; switches AutoFit off.
  double ZoomPercent() const { return geometry_.Zoom() * 100.0; }
  void SetZoomPercent(double percent);

  // On: dragging draws a rectangle selection, kept in the model's mask. Off: the selection is
  // dropped and dragging pans again.
  void SetSelectMode(bool on);
  // The selection drawn now, in image pixels (the one being dragged, else the model's); empty
  // outside "Auswahl" or without one.
  QRect ShownSelection() const;
  // The marching ants are moving.
  bool AntsRunning() const { return antsTimer_.isActive(); }
  // The image pixel under a point of the widget, clamped to the picture.
  QPoint ImagePixelAt(QPointF widgetPoint) const;

  // The tone-curve preview: what is on screen is shown through curves (read at every repaint)
  // where the selection allows, without touching the picture. Not while the user pans or drags a
  // selection; back on release. nullptr: none.
  void SetCurvePreview(const ToneCurves* curves);
  bool HasCurvePreview() const { return curves_ != nullptr; }

  // Shows other in place of the picture (the colour original, lined up with it: the same size),
  // at the same zoom and position, until ShowPicture or any change of the picture.
  void ShowInstead(Bitmap&& other);
  void ShowPicture();
  bool ShowingInstead() const { return !instead_.IsEmpty(); }

  // A picture of the picture's size made for the view alone (the live previews of the black-and-
  // white mix, the toning and the grain), written by fill straight into the display copy, rows
  // stride bytes apart, grey bytes or, with colour, blue, green, red; shown at the same zoom and
  // position until EndRendered or a change of the picture. It is no other picture shown instead:
  // ShowingInstead stays as it was, and the view shows that again after.
  void ShowRendered(const std::function<void(uint8_t* rows, size_t stride)>& fill, bool colour = false);
  void EndRendered();
  bool ShowingRendered() const { return rendered_; }

  // On: a drag with the left button reports where on the picture it began and how far it went up
  // (PickStarted, PickDragged) instead of panning or selecting; the middle button still pans.
  void SetPicking(bool on);

  // Nested: the picture on screen stays as it is until the last unlock, which shows the
  // picture as it is then (rows copied in as they are finished, below, may show before).
  void LockPaint();
  void UnlockPaint();
  bool PaintLocked() const { return paintLock_ > 0; }

  // Under the lock, rows of the picture copied to the screen as an operation finishes them
  // (CopyFinishedRow, on any thread, while the rows are at hand), between BeginRowCopies and
  // EndRowCopies on the window's thread. When the picture is told changed after all its rows came
  // in, they are on screen: the unlock need not copy them again. A row that did not come, or any
  // change told after that, leaves the copy to the unlock as before.
  void BeginRowCopies();
  void CopyFinishedRow(const Bitmap& picture, int y);
  void EndRowCopies();

  // The filtered display for the current zoom and position is made (it comes shortly after
  // each change, from a timer).
  bool SmoothReady() const { return !smooth_.image.isNull(); }
  void MakeSmoothNow();
  // What is on screen: the display copy of the picture (null before the first picture).
  const QImage& DisplayCopy() const { return display_; }

 signals:
  // AutoFit or the zoom changed (the window's "Zoom Fit" shows AutoFit).
  void ZoomChanged();
  // Another picture began or ended to show in place of the picture.
  void InsteadChanged();
  // A picking drag began on this image pixel (clamped to the picture).
  void PickStarted(QPoint pixel);
  // The picking drag is up logical pixels above its press (below for negative values).
  void PickDragged(double up);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void PictureChanged();
  // Makes the display copy again and tells the geometry its size.
  void RefreshDisplay();
  void MakeDisplay();
  // display_ in format at this size, its memory reused when it is so already; false (and no
  // display) when there is no memory for it.
  bool ReserveDisplay(int width, int height, QImage::Format format);
  // The widget as the geometry sees it now.
  ViewWindow Window() const;
  // Zoom (for AutoFit) and position from the widget's and the picture's size.
  void Layout();
  // Shows the scroll bars the geometry placed and sets them to the part seen.
  void PlaceScrollBars();
  QSizeF Viewport() const;
  QPointF Origin() const;
  double Scale() const;  // logical pixels per image pixel
  QRectF PictureRect() const;
  bool Pannable() const;
  void PanBy(QPointF delta);
  void ZoomAround(double zoom, QPointF anchor);
  void InvalidateSmooth();
  void DrawPicture(QPainter& painter, const QRectF& visible);
  void ProcessShown(QImage& frame, const QRect& area);
  // Forgets a press whose release never came (another window took the mouse).
  void ResetPointerState();
  // The selection's outline in widget coordinates.
  QRectF SelectionOutline() const;
  // The marching ants run only while there is a selection to draw.
  void UpdateAnts();
  bool SelectByKey(const QKeyEvent& event);
  void UpdateCursor();

  BitmapView& model_;
  QImage display_;
  Bitmap instead_;  // shown in place of the picture when not empty
  bool rendered_ = false;  // display_ holds a ShowRendered picture
  bool displayStale_ = false;
  int paintLock_ = 0;
  struct RowCopies {
    uchar* base = nullptr;  // nullptr: rows are not taken
    qsizetype stride = 0;
    int width = 0, height = 0;
    bool grey = false;
    std::atomic<int> rows = 0;
  } rowCopies_;
  ViewGeometry geometry_;  // the picture's size in it is the display copy's
  QScrollBar* hbar_;
  QScrollBar* vbar_;

  struct Smooth {
    QImage image;  // device pixel ratio set
    QPointF at;
  } smooth_;
  QTimer smoothTimer_;

  bool panning_ = false;
  QPointF panFrom_;

  const ToneCurves* curves_ = nullptr;

  bool picking_ = false;
  bool pickDragging_ = false;
  double pickFromY_ = 0;

  bool selectMode_ = false;
  bool dragging_ = false;
  QPoint dragFrom_, dragTo_;  // image pixels, both inclusive
  int antsPhase_ = 0;
  QTimer antsTimer_;
  void DrawSelection(QPainter& painter);
};

}  // namespace mondoray
