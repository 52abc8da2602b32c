/*
 * Shows the model's picture through a display copy in a QImage, with zoom, fit and pan held in
 * geometry_ and the scroll bars kept in step with it. The model reports through OnChange: a
 * changed picture rebuilds the copy, or marks it stale while painting is locked, unless every row
 * was already copied in by CopyFinishedRow; other changes just repaint. Painting draws the copy at
 * once without filtering, and after a short pause at any zoom but 100 % a smoothed version of the
 * visible part; a tone-curve preview processes the painted frame. Mouse and keys pan, zoom, select
 * a rectangle or drive a pick drag, depending on the mode.
 */
#include "app/image_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/guarded.h"
#include "curves/apply_curves.h"
#include "engine/display_rows.h"
#include "engine/large_buffer.h"
#include "engine/parallel_rows.h"

namespace mondoray {

namespace {

// Row y of image in the display copy's form: the grey bytes as they are, else blue, green, red.
void ScreenRow(const Bitmap& image, int y, bool grey, uchar* row) {
  // Grey8 has one byte a pixel, so a grey row is width bytes copied as they are.
  if (grey)
    std::memcpy(row, image.GetScanLine(y), static_cast<size_t>(image.Width()));
  else
    DisplayRowBGR(image, y, row);
}
// One wheel notch or one plus key multiplies the zoom by 1.25; two notches make 1.5625, and minus
// divides by 1.25.
constexpr double kWheelStep = 1.25;
// Long enough that a burst of resize or wheel events shows fast frames only, short enough to
// feel immediate.
constexpr int kSmoothDelayMs = 90;
// The number of translucent rings stacked into the shadow around the picture.
constexpr int kShadow = 6;

}  // namespace

ImageView::ImageView(BitmapView& model, QWidget* parent) : QWidget(parent), model_(model) {
  setFocusPolicy(Qt::StrongFocus);
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  vbar_ = new QScrollBar(Qt::Vertical, this);
  for (QScrollBar* bar : {hbar_, vbar_}) {
    bar->hide();
    bar->setFocusPolicy(Qt::NoFocus);  // the arrow keys on the picture pan as they do
    bar->setCursor(Qt::ArrowCursor);
  }
  hbar_->setAccessibleName(tr("Bild waagrecht verschieben"));
  vbar_->setAccessibleName(tr("Bild senkrecht verschieben"));
  // The bar's value is the scroll offset, the negative of the origin. Example: origin x at −100
  // and the bar moved to 150 give a delta of −150 + 100 = −50, which brings the origin to −150.
  connect(hbar_, &QScrollBar::valueChanged, this, [this](int value) { PanBy({-value - Origin().x(), 0}); });
  connect(vbar_, &QScrollBar::valueChanged, this, [this](int value) { PanBy({0, -value - Origin().y()}); });
  setAccessibleName(tr("Bild"));
  // paintEvent fills its whole area itself, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  smoothTimer_.setSingleShot(true);
  smoothTimer_.setInterval(kSmoothDelayMs);
  connect(&smoothTimer_, &QTimer::timeout, this, [this] {
    // Not while painting is locked: the work under the lock has the processor's time, and the
    // unlock brings a new picture anyway.
    if (paintLock_ > 0) return;
    try {
      MakeSmoothNow();
    } catch (const std::bad_alloc&) {
      smooth_ = {};  // the fast display stays; nothing is lost
    }
    update();
  });
  // The phase runs 0 to 7, one period of the 4-on, 4-off dash, so the band moves without a jump
  // when it wraps.
  antsTimer_.setInterval(120);
  connect(&antsTimer_, &QTimer::timeout, this, [this] {
    antsPhase_ = (antsPhase_ + 1) % 8;
    // Only the band moves: the rest (and a tone-curve preview under it) is not painted again.
    const QRectF outline = SelectionOutline();
    // One pixel of margin, so rounding the outline to whole pixels leaves no old dashes behind.
    if (!outline.isEmpty()) update(outline.toAlignedRect().adjusted(-1, -1, 1, 1));
  });
  // The model calls back into this view; the destructor clears the hook so no call reaches a
  // destroyed view.
  model_.OnChange = [this](ViewChange what) {
    if (what == ViewChange::Picture) {
      PictureChanged();
    } else {
      UpdateAnts();
      update();
    }
  };
  RefreshDisplay();
}

ImageView::~ImageView() { model_.OnChange = nullptr; }

void ImageView::SetAutoFit(bool on) {
  // No change, no signal.
  if (geometry_.AutoFit() == on) return;
  geometry_.SetAutoFit(on);
  Layout();
  update();
  emit ZoomChanged();
}

void ImageView::SetZoomPercent(double percent) {
  // Example: 150 becomes a zoom of 1.5 around the viewport's centre. ZoomChanged is only emitted
  // when fit was on, since leaving fit is the change that listeners would not otherwise see.
  const bool wasFit = geometry_.AutoFit();
  geometry_.SetAutoFit(false);
  const ViewPoint centre = geometry_.ViewportCentre(Window());
  ZoomAround(percent / 100.0, QPointF(centre.x, centre.y));
  if (wasFit) emit ZoomChanged();
}

void ImageView::SetSelectMode(bool on) {
  selectMode_ = on;
  dragging_ = false;
  if (!on) model_.Deselect();
  UpdateAnts();
  UpdateCursor();
  update();
}

QPoint ImageView::ImagePixelAt(QPointF widgetPoint) const {
  const PixelPoint pixel = geometry_.PixelAt({widgetPoint.x(), widgetPoint.y()}, devicePixelRatioF());
  return {pixel.x, pixel.y};
}

QRect ImageView::ShownSelection() const {
  if (!selectMode_) return {};
  if (dragging_) {
    // The pixels the selection will hold, whichever way the drag goes.
    return QRect(QPoint(std::min(dragFrom_.x(), dragTo_.x()), std::min(dragFrom_.y(), dragTo_.y())),
                 QPoint(std::max(dragFrom_.x(), dragTo_.x()), std::max(dragFrom_.y(), dragTo_.y())));
  }
  // The committed mask's bounds, with x2 and y2 inclusive as well.
  if (const SelectionMask* mask = model_.ActiveSelection(); mask && !mask->IsEmpty())
    return QRect(QPoint(mask->x1, mask->y1), QPoint(mask->x2, mask->y2));
  return {};
}

QRectF ImageView::SelectionOutline() const {
  const QRect selected = ShownSelection();
  if (selected.isEmpty()) return {};
  const double scale = Scale();
  // From image pixels to widget coordinates. Example: at a scale of 0.5, a 20 × 10 selection at
  // (100, 40) is drawn at the origin plus (50, 20), sized 10 × 5.
  return QRectF(Origin() + QPointF(selected.topLeft()) * scale, QSizeF(selected.size()) * scale);
}

void ImageView::UpdateAnts() {
  if (!ShownSelection().isEmpty())
    antsTimer_.start();
  else
    antsTimer_.stop();
}

void ImageView::DrawSelection(QPainter& painter) {
  const QRectF outline = SelectionOutline();
  if (outline.isEmpty()) return;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 1));
  // A solid black line, then white dashes over it, so the gaps show black on any picture; shrunk
  // by one so the right and bottom lines fall inside.
  painter.drawRect(outline.adjusted(0, 0, -1, -1));
  QPen ants(Qt::white, 1, Qt::CustomDashLine);
  ants.setDashPattern({4, 4});
  ants.setDashOffset(antsPhase_);
  painter.setPen(ants);
  painter.drawRect(outline.adjusted(0, 0, -1, -1));
}

// A counter, so nested locks need as many unlocks; UnlockPaint ignores unlocks beyond the locks
// and redraws only on the last one.
void ImageView::LockPaint() { ++paintLock_; }

void ImageView::UnlockPaint() {
  if (paintLock_ == 0) return;
  if (--paintLock_ > 0) return;
  if (displayStale_) {
    RefreshDisplay();
    Layout();
  }
  update();
}

void ImageView::BeginRowCopies() {
  rowCopies_.base = nullptr;
  rowCopies_.rows = 0;
  // Rows are copied only while painting is locked and the model's own picture is what the display
  // copy shows, not a rendered or substituted one.
  if (paintLock_ == 0 || ShowingInstead() || rendered_ || display_.isNull()) return;
  rowCopies_.grey = display_.format() == QImage::Format_Grayscale8;
  rowCopies_.width = display_.width();
  rowCopies_.height = display_.height();
  rowCopies_.stride = display_.bytesPerLine();
  rowCopies_.base = display_.bits();  // detaches here, before threads write rows
}

void ImageView::CopyFinishedRow(const Bitmap& picture, int y) {
  const RowCopies& c = rowCopies_;
  // A row of another size or pixel kind than the display copy, or outside its rows, is skipped and
  // not counted.
  if (!c.base || picture.Width() != c.width || picture.Height() != c.height || y < 0 || y >= c.height) return;
  if ((picture.Format() == PixelFormat::Grey8) != c.grey || !CanDisplay(picture.Format())) return;
  ScreenRow(picture, y, c.grey, c.base + c.stride * y);
  // PictureChanged compares this count with the height to decide whether the screen is already
  // current.
  rowCopies_.rows.fetch_add(1, std::memory_order_relaxed);
}

void ImageView::EndRowCopies() { rowCopies_.base = nullptr; }

void ImageView::ShowInstead(Bitmap&& other) {
  instead_ = std::move(other);
  // The substitute goes through the same display copy, so zoom and pan apply to it too.
  RefreshDisplay();
  update();
  emit InsteadChanged();
}

void ImageView::ShowPicture() {
  if (!ShowingInstead()) return;
  instead_ = Bitmap();
  RefreshDisplay();
  update();
  emit InsteadChanged();
}

void ImageView::ShowRendered(const std::function<void(uint8_t* rows, size_t stride)>& fill, bool colour) {
  const Bitmap& picture = model_.Picture();
  if (picture.IsEmpty()) return;
  // Marks the copy as filled by the caller: row copies are refused, and EndRendered rebuilds it
  // from the picture.
  rendered_ = true;
  InvalidateSmooth();
  const QSize before = display_.size();
  if (ReserveDisplay(picture.Width(), picture.Height(), colour ? QImage::Format_BGR888 : QImage::Format_Grayscale8))
    fill(display_.bits(), static_cast<size_t>(display_.bytesPerLine()));
  geometry_.SetPicture(display_.width(), display_.height());
  // The layout is redone only when the size changed, so the zoom and pan stay put otherwise.
  if (display_.size() != before) Layout();
  update();
}

void ImageView::EndRendered() {
  if (!rendered_) return;
  RefreshDisplay();
  update();
}

void ImageView::PictureChanged() {
  if (ShowingInstead()) {  // a changed picture is what the user wants to see
    instead_ = Bitmap();
    emit InsteadChanged();
  }
  if (paintLock_ > 0) {
    // The rows count for this change alone; once all came, a later change is not on screen.
    const bool copied = rowCopies_.base && rowCopies_.rows.exchange(0) >= rowCopies_.height;
    if (copied) {
      rowCopies_.base = nullptr;
      InvalidateSmooth();
    }
    displayStale_ = !copied;
    return;
  }
  const QSize before = display_.size();
  RefreshDisplay();
  if (display_.size() != before) Layout();
  InvalidateSmooth();
  update();
}

void ImageView::RefreshDisplay() {
  MakeDisplay();
  geometry_.SetPicture(display_.width(), display_.height());
}

void ImageView::MakeDisplay() {
  displayStale_ = false;
  rendered_ = false;
  InvalidateSmooth();
  const Bitmap& image = ShowingInstead() ? instead_ : model_.Picture();
  // No copy; paintEvent then shows the hint to open a photo.
  if (image.IsEmpty() || !CanDisplay(image.Format())) {
    display_ = QImage();
    return;
  }
  const bool grey = image.Format() == PixelFormat::Grey8;
  // On failure ReserveDisplay has already dropped the old copy, so the view shows nothing rather
  // than an old picture.
  if (!ReserveDisplay(image.Width(), image.Height(), grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888)) return;
  // bits() would detach a shared copy; it is called here, once, before the rows are written
  // from several threads.
  uchar* const base = display_.bits();
  const qsizetype stride = display_.bytesPerLine();
  // Each row is written by its own call into its own part of the buffer, so rows may be filled
  // side by side.
  ParallelRows(
      0, image.Height(), image.Width(),
      [&](int y) { ScreenRow(image, y, grey, base + stride * y); },
      [](int) {});
}

bool ImageView::ReserveDisplay(int width, int height, QImage::Format format) {
  // Same size and format: the buffer is reused without allocating.
  if (display_.size() == QSize(width, height) && display_.format() == format) return true;
  display_ = QImage();  // the old copy goes before the new one is taken
  // Image-sized memory from the core's allocator, which backs it with large pages: a fresh copy
  // of a big picture then costs a fraction of the page faults.
  const int channels = format == QImage::Format_Grayscale8 ? 1 : 3;
  // Rounded up to a multiple of four bytes. Example: 1001 colour pixels take 3003 bytes, and (3003
  // + 3) & ~3 gives 3004.
  const qsizetype stride = (qsizetype{width} * channels + 3) & ~qsizetype{3};
  uchar* bits = nullptr;
  try {
    bits = static_cast<uchar*>(AllocateLargeBytes(static_cast<size_t>(stride) * static_cast<size_t>(height)));
  } catch (const std::bad_alloc&) {
    return false;  // out of memory: show nothing rather than fail the command
  }
  // The QImage owns the buffer through its cleanup function, which frees it through
  // LargeBufferFree when the last image sharing it goes.
  display_ = QImage(bits, width, height, stride, format, [](void* p) { LargeBufferFree{}(p); }, bits);
  return true;
}

ViewWindow ImageView::Window() const {
  return {width(), height(), devicePixelRatioF(), style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)};
}

double ImageView::Scale() const { return geometry_.Scale(devicePixelRatioF()); }

QPointF ImageView::Origin() const { return {geometry_.Origin().x, geometry_.Origin().y}; }

QRectF ImageView::PictureRect() const {
  const ViewSize size = geometry_.PictureSize(devicePixelRatioF());
  return QRectF(Origin(), QSizeF(size.width, size.height));
}

bool ImageView::Pannable() const { return geometry_.Pannable(Window()); }

QSizeF ImageView::Viewport() const {
  const ViewSize seen = geometry_.Viewport(Window());
  return {seen.width, seen.height};
}

void ImageView::PlaceScrollBars() {
  const ViewWindow window = Window();
  // Shown as the geometry decides; when both bars show, each is shortened by the other's width so
  // they do not overlap in the corner.
  const bool horizontal = geometry_.HorizontalBar(), vertical = geometry_.VerticalBar();
  hbar_->setVisible(horizontal);
  vbar_->setVisible(vertical);
  const int extent = window.barExtent;
  if (horizontal) hbar_->setGeometry(0, height() - extent, width() - (vertical ? extent : 0), extent);
  if (vertical) vbar_->setGeometry(width() - extent, 0, extent, height() - (horizontal ? extent : 0));
  const auto sync = [](QScrollBar* bar, const ScrollPosition& at) {
    if (!bar->isVisibleTo(bar->parentWidget())) return;
    const QSignalBlocker quiet(bar);  // set from code: no pan back
    bar->setRange(0, at.maximum);
    bar->setPageStep(at.pageStep);
    // 48, the same step as the arrow keys' pan.
    bar->setSingleStep(48);
    bar->setValue(at.value);
  };
  sync(hbar_, geometry_.HorizontalScroll(window));
  sync(vbar_, geometry_.VerticalScroll(window));
}

void ImageView::Layout() {
  // Without a picture there is nothing to lay out; RefreshDisplay has already given the geometry
  // the empty size.
  if (display_.isNull()) return;
  geometry_.Layout(Window());
  PlaceScrollBars();
  InvalidateSmooth();
  UpdateCursor();
}

void ImageView::PanBy(QPointF delta) {
  geometry_.PanBy({delta.x(), delta.y()}, Window());
  PlaceScrollBars();
  InvalidateSmooth();
  update();
}

void ImageView::ZoomAround(double zoom, QPointF anchor) {
  geometry_.ZoomAround(zoom, {anchor.x(), anchor.y()}, Window());
  // The geometry takes the zoom even without a picture, but the bars and cursor are only updated
  // for one.
  if (display_.isNull()) return;
  PlaceScrollBars();
  InvalidateSmooth();
  UpdateCursor();
  update();
}

// Any move, zoom or new picture makes the smoothed image wrong; paintEvent starts the timer again
// to rebuild it.
void ImageView::InvalidateSmooth() {
  smooth_ = {};
  smoothTimer_.stop();
}

void ImageView::MakeSmoothNow() {
  smoothTimer_.stop();
  if (display_.isNull()) return;
  const double scale = Scale();
  const QRectF visible = PictureRect().intersected(QRectF(rect()));
  if (visible.isEmpty()) return;
  // The visible part of the picture in whole image pixels.
  const QRectF sourceF((visible.topLeft() - Origin()) / scale, visible.size() / scale);
  // Floor and ceil take in partly visible pixels. Example: 10.3 to 20.7 becomes columns 10 to 20;
  // the result is clipped to the copy.
  const QRect source = QRect(QPoint(static_cast<int>(std::floor(sourceF.left())), static_cast<int>(std::floor(sourceF.top()))),
                             QPoint(static_cast<int>(std::ceil(sourceF.right())) - 1,
                                    static_cast<int>(std::ceil(sourceF.bottom())) - 1))
                           .intersected(display_.rect());
  if (source.isEmpty()) return;
  const double zoom = geometry_.Zoom();
  // In device pixels. Example: 400 source columns at a zoom of 0.25 give 100, and never less than
  // 1.
  const QSize target(std::max(1, static_cast<int>(std::lround(source.width() * zoom))),
                     std::max(1, static_cast<int>(std::lround(source.height() * zoom))));
  if (zoom < 1.0) {
    // Shrinking: the mean of each screen pixel's area, straight from the display copy.
    const int channels = display_.format() == QImage::Format_Grayscale8 ? 1 : 3;
    smooth_.image = QImage(target, display_.format());
    if (smooth_.image.isNull()) return;
    const qsizetype stride = display_.bytesPerLine();
    ShrinkForDisplay({display_.constBits() + source.top() * stride + source.left() * channels, static_cast<int>(stride),
                      source.width(), source.height()},
                     {smooth_.image.bits(), static_cast<int>(smooth_.image.bytesPerLine()), target.width(), target.height()},
                     channels);
  } else {
    // Enlarging: the visible part is small; Qt's bilinear filter serves.
    const QImage part = display_.copy(source);
    smooth_.image = target == part.size() ? part : part.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  // Example: at a zoom of 0.5 and a ratio of 2, 400 source pixels become 200 device pixels, which
  // are drawn as 100 logical ones, matching a scale of 0.25.
  smooth_.image.setDevicePixelRatio(devicePixelRatioF());
  // Placed at the floored source corner, so it may start a fraction before the visible edge, just
  // as the fast drawing would.
  smooth_.at = Origin() + QPointF(source.topLeft()) * scale;
}

void ImageView::paintEvent(QPaintEvent* event) {
  Guarded([&] {
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Dark);
    painter.fillRect(rect(), background);
    if (display_.isNull()) {
      painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
      painter.drawText(rect(), Qt::AlignCenter, tr("Ein Foto mit „Bild öffnen“ laden oder hierher ziehen"));
      return;
    }
    const QRectF picture = PictureRect();
    // A soft shadow under the picture.
    painter.setPen(Qt::NoPen);
    for (int i = kShadow; i > 0; --i) {
      // i runs from 6 down to 1, with alpha 14 · (7 − i): the widest ring, reaching 6 past the
      // right and bottom edges, is faintest, and the overlapping fills grow darker next to the
      // picture.
      painter.setBrush(QColor(0, 0, 0, 14 * (kShadow - i + 1)));
      painter.drawRect(picture.translated(i / 2.0, i / 2.0).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0));
    }
    // Limited to the viewport, so nothing is drawn under the scroll bars.
    const QRectF visible = picture.intersected(QRectF(QPointF(), Viewport()));
    if (visible.isEmpty()) return;
    // During a pan or a selection drag the plain picture is drawn without the curve preview.
    if (curves_ && !panning_ && !dragging_) {
      // The preview: what is on screen, processed, drawn in its place; only the part being
      // painted (the marching ants repaint just their band).
      const QRect area = visible.toAlignedRect().intersected(event->rect());
      if (area.isEmpty()) return;
      const qreal ratio = devicePixelRatioF();
      // Sized in device pixels, so the curves act on the pixels that reach the screen.
      QImage frame((QSizeF(area.size()) * ratio).toSize(), QImage::Format_BGR888);
      frame.setDevicePixelRatio(ratio);
      frame.fill(palette().color(QPalette::Dark));
      {
        QPainter framePainter(&frame);
        // Shifts the drawing so the frame's top-left corner is the painted area's top-left corner.
        framePainter.translate(-area.topLeft());
        DrawPicture(framePainter, visible.intersected(QRectF(area)));
      }
      ProcessShown(frame, area);
      painter.drawImage(area.topLeft(), frame);
    } else {
      DrawPicture(painter, visible);
    }
    // At 100 % the copy is drawn pixel for pixel and needs no smoothing; at other zooms a pause
    // without changes brings the smoothed version.
    if (smooth_.image.isNull() && std::abs(geometry_.Zoom() - 1.0) > 1e-9 && !smoothTimer_.isActive()) smoothTimer_.start();
    if (selectMode_) DrawSelection(painter);
  });
}

void ImageView::DrawPicture(QPainter& painter, const QRectF& visible) {
  if (!smooth_.image.isNull()) {
    painter.drawImage(smooth_.at, smooth_.image);
    return;
  }
  const double scale = Scale();
  const QRectF source((visible.topLeft() - Origin()) / scale, visible.size() / scale);
  // Nearest pixels: fast, and exact when a pixel is enlarged.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(visible, display_, source);
}

void ImageView::ProcessShown(QImage& frame, const QRect& area) {
  // What the curves need to map each frame pixel back to its picture pixel; the active selection
  // is passed along with it.
  const ShownArea shown{.left = static_cast<double>(area.left()),
                         .top = static_cast<double>(area.top()),
                         .originX = geometry_.Origin().x,
                         .originY = geometry_.Origin().y,
                         .scale = Scale(),
                         .ratio = frame.devicePixelRatio(),
                         .pictureWidth = display_.width(),
                         .pictureHeight = display_.height()};
  ApplyCurvesToShown(*curves_, frame.bits(), frame.bytesPerLine(), frame.width(), frame.height(), shown,
                     model_.ActiveSelection());
}

void ImageView::SetCurvePreview(const ToneCurves* curves) {
  curves_ = curves;
  // A press whose release went elsewhere must not keep the preview away.
  if (curves_) ResetPointerState();
  update();
}

void ImageView::SetPicking(bool on) {
  picking_ = on;
  // Turning picking on or off also ends a pick drag in progress.
  pickDragging_ = false;
  UpdateCursor();
}

void ImageView::ResetPointerState() {
  panning_ = false;
  dragging_ = false;
  pickDragging_ = false;
  UpdateCursor();
  update();
}

void ImageView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // A release that lands in another widget never arrives here, so losing focus ends any drag.
  if (panning_ || dragging_ || pickDragging_) ResetPointerState();
}

void ImageView::resizeEvent(QResizeEvent*) { Layout(); }

void ImageView::mousePressEvent(QMouseEvent* event) {
  Guarded([&] {
    // Picking comes first, then the selection drag, then panning.
    if (event->button() == Qt::LeftButton && picking_ && !display_.isNull()) {
      pickDragging_ = true;
      // PickDragged reports the upward distance from here. Example: a press at y 300 and a move to
      // 250 give 50.
      pickFromY_ = event->position().y();
      emit PickStarted(ImagePixelAt(event->position()));
      return;
    }
    if (event->button() == Qt::LeftButton && selectMode_ && !display_.isNull()) {
      dragging_ = true;
      dragFrom_ = dragTo_ = ImagePixelAt(event->position());
      UpdateAnts();
      update();
      return;
    }
    // The left button pans outside "Auswahl", the middle button in any mode.
    if ((event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) && Pannable()) {
      panning_ = true;
      panFrom_ = event->position();
      UpdateCursor();
    }
  });
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
  Guarded([&] {
    if (pickDragging_) {
      // Without the button the release went elsewhere: the drag is over.
      pickDragging_ = (event->buttons() & Qt::LeftButton) != 0;
      if (pickDragging_) emit PickDragged(pickFromY_ - event->position().y());
      return;
    }
    if (dragging_) {
      dragTo_ = ImagePixelAt(event->position());
      update();
      return;
    }
    if (!panning_) return;
    const QPointF delta = event->position() - panFrom_;
    // Each move pans by the distance since the last move, not since the press.
    panFrom_ = event->position();
    PanBy(delta);
  });
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
  Guarded([&] {
    if (event->button() == Qt::LeftButton && pickDragging_) {
      pickDragging_ = false;
      emit PickDragged(pickFromY_ - event->position().y());
      return;
    }
    if (event->button() == Qt::LeftButton && dragging_) {
      dragTo_ = ImagePixelAt(event->position());
      dragging_ = false;
      // The mask is written once, when the rectangle is known; a click alone selects nothing.
      try {
        if (dragFrom_ != dragTo_)
          model_.SelectRect(dragFrom_.x(), dragFrom_.y(), dragTo_.x(), dragTo_.y());
        else
          model_.Deselect();
      } catch (const std::bad_alloc&) {
        model_.Deselect();  // no memory for the mask: no selection rather than a broken one
      }
      UpdateAnts();
      update();
      return;
    }
    if ((event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) && panning_) {
      panning_ = false;
      UpdateCursor();
    }
  });
}

void ImageView::wheelEvent(QWheelEvent* event) {
  Guarded([&] {
    if (display_.isNull() || event->angleDelta().y() == 0) return;
    // 120 units a notch. Example: 240 is two steps, a zoom of 1.5625 times; −120 divides by 1.25;
    // a touchpad's smaller deltas give fractional powers.
    const double steps = event->angleDelta().y() / 120.0;
    const bool wasFit = geometry_.AutoFit();
    geometry_.SetAutoFit(false);
    ZoomAround(geometry_.Zoom() * std::pow(kWheelStep, steps), event->position());
    if (wasFit) emit ZoomChanged();
  });
}

void ImageView::keyPressEvent(QKeyEvent* event) {
  Guarded([&] {
    constexpr double kPanStep = 48.0;
    // Selection keys take precedence; keys SelectByKey does not take fall through to zoom and pan.
    if (selectMode_ && !display_.isNull() && SelectByKey(*event)) return;
    switch (event->key()) {
      case Qt::Key_Plus:
      case Qt::Key_Minus: {
        const bool wasFit = geometry_.AutoFit();
        geometry_.SetAutoFit(false);
        const double zoom = geometry_.Zoom();
        const ViewPoint centre = geometry_.ViewportCentre(Window());
        ZoomAround(event->key() == Qt::Key_Plus ? zoom * kWheelStep : zoom / kWheelStep, QPointF(centre.x, centre.y));
        if (wasFit) emit ZoomChanged();
        return;
      }
      case Qt::Key_Left:
        // A positive delta moves the picture right, bringing its left part into view.
        return PanBy({kPanStep, 0});
      case Qt::Key_Right:
        return PanBy({-kPanStep, 0});
      case Qt::Key_Up:
        return PanBy({0, kPanStep});
      case Qt::Key_Down:
        return PanBy({0, -kPanStep});
      default:
        QWidget::keyPressEvent(event);
    }
  });
}

// The keyboard path to a crop: Ctrl+A selects the whole picture, Shift+arrows move the lower
// right corner of the selection by one pixel, Ctrl+Shift+arrows by ten.
bool ImageView::SelectByKey(const QKeyEvent& event) {
  const Bitmap& image = model_.Picture();
  if (image.IsEmpty()) return false;
  if (event.matches(QKeySequence::SelectAll)) {
    // Corners are inclusive, so width − 1 and height − 1 cover every pixel.
    model_.SelectRect(0, 0, image.Width() - 1, image.Height() - 1);
    return true;
  }
  // Without Shift, arrow keys pan as usual.
  if (!(event.modifiers() & Qt::ShiftModifier)) return false;
  Arrow arrow;
  switch (event.key()) {
    case Qt::Key_Left: arrow = Arrow::Left; break;
    case Qt::Key_Right: arrow = Arrow::Right; break;
    case Qt::Key_Up: arrow = Arrow::Up; break;
    case Qt::Key_Down: arrow = Arrow::Down; break;
    default: return false;
  }
  std::optional<PixelRect> selected;
  if (const QRect shown = ShownSelection(); !shown.isEmpty())
    selected = PixelRect{shown.left(), shown.top(), shown.right(), shown.bottom()};
  // With nothing shown it gets no rectangle and starts from the corner rule of
  // MoveSelectionCorner.
  const PixelRect moved = MoveSelectionCorner(selected, arrow, (event.modifiers() & Qt::ControlModifier) != 0,
                                              image.Width(), image.Height());
  model_.SelectRect(moved.left, moved.top, moved.right, moved.bottom);
  return true;
}

void ImageView::UpdateCursor() {
  // Picking wins over selection, selection over an active pan, and the open hand only appears when
  // there is something to pan.
  if (picking_)
    setCursor(Qt::SizeVerCursor);
  else if (selectMode_)
    setCursor(Qt::CrossCursor);
  else if (panning_)
    setCursor(Qt::ClosedHandCursor);
  else if (Pannable())
    setCursor(Qt::OpenHandCursor);
  else
    unsetCursor();
}

}  // namespace mondoray
