/*
 * Holds the picture view's state, namely the picture's size, the zoom, the fit flag, the origin
 * and the scroll bars shown, and derives the layout from it for a ViewWindow passed on each call.
 * Every change of zoom or position ends in ClampOrigin, which first decides the bars and then
 * centres or bounds the origin within the viewport they leave. Viewport and the scroll positions
 * read the stored bars, so they follow the last clamp. Zoom is in device pixels per image pixel
 * and becomes logical pixels through Scale(ratio).
 */
#include "desktop/view_geometry.h"

#include <algorithm>
#include <cmath>

namespace mondoray {

void ViewGeometry::SetPicture(int width, int height) {
  pictureWidth_ = width;
  pictureHeight_ = height;
}

ViewSize ViewGeometry::PictureSize(double ratio) const {
  return {pictureWidth_ * Scale(ratio), pictureHeight_ * Scale(ratio)};
}

ViewSize ViewGeometry::Viewport(const ViewWindow& window) const {
  // Uses the bars and their thickness stored by the last ClampOrigin, not the thickness in window.
  return {static_cast<double>(window.width - (verticalBar_ ? barExtent_ : 0)),
          static_cast<double>(window.height - (horizontalBar_ ? barExtent_ : 0))};
}

ViewPoint ViewGeometry::ViewportCentre(const ViewWindow& window) const {
  const ViewSize seen = Viewport(window);
  return {seen.width / 2.0, seen.height / 2.0};
}

bool ViewGeometry::Pannable(const ViewWindow& window) const {
  const ViewSize size = PictureSize(window.ratio);
  const ViewSize seen = Viewport(window);
  return HasPicture() && (size.width > seen.width || size.height > seen.height);
}

void ViewGeometry::Layout(const ViewWindow& window) {
  if (!HasPicture()) return;
  if (autoFit_ && window.width > 0 && window.height > 0)
    zoom_ = std::min(window.width * window.ratio / pictureWidth_, window.height * window.ratio / pictureHeight_);
  ClampOrigin(window);
}

void ViewGeometry::ClampOrigin(const ViewWindow& window) {
  const ViewSize size = PictureSize(window.ratio);
  // A bar on one side narrows the other; twice settles it. A fitted picture needs none.
  const ViewSize barred = !HasPicture() || autoFit_ ? ViewSize{} : size;
  bool horizontal = false, vertical = false;
  // A vertical bar found in the first pass narrows the width, which may then call for a horizontal
  // bar; the second pass settles both.
  for (int i = 0; i < 2; ++i) {
    horizontal = barred.width > window.width - (vertical ? window.barExtent : 0);
    vertical = barred.height > window.height - (horizontal ? window.barExtent : 0);
  }
  horizontalBar_ = horizontal;
  verticalBar_ = vertical;
  // The thickness is updated only while a bar shows, so Viewport never subtracts a stale thickness
  // for a bar that is hidden.
  if (horizontal || vertical) barExtent_ = window.barExtent;

  const ViewSize seen = Viewport(window);
  const auto clampAxis = [](double origin, double extent, double seenExtent) {
    // A smaller picture is centred, so 600 in 800 gives 100. A larger one keeps its origin between
    // seenExtent − extent and 0, so 1200 in 800 allows −400 to 0.
    if (extent <= seenExtent) return (seenExtent - extent) / 2.0;
    return std::clamp(origin, seenExtent - extent, 0.0);
  };
  origin_.x = clampAxis(origin_.x, size.width, seen.width);
  origin_.y = clampAxis(origin_.y, size.height, seen.height);
}

void ViewGeometry::PanBy(ViewPoint delta, const ViewWindow& window) {
  origin_.x += delta.x;
  origin_.y += delta.y;
  ClampOrigin(window);
}

void ViewGeometry::ZoomAround(double zoom, ViewPoint anchor, const ViewWindow& window) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (!HasPicture()) {
    zoom_ = zoom;
    return;
  }
  const double before = Scale(window.ratio);
  // The anchor's image coordinate is taken at the old scale, then the origin is set so that it
  // maps back to the anchor. For example, anchor 100, origin 0 and a scale going from 1 to 2 give
  // origin −100.
  const ViewPoint imagePoint{(anchor.x - origin_.x) / before, (anchor.y - origin_.y) / before};
  zoom_ = zoom;
  const double after = Scale(window.ratio);
  origin_ = {anchor.x - imagePoint.x * after, anchor.y - imagePoint.y * after};
  ClampOrigin(window);
}

namespace {

ScrollPosition Scroll(double extent, double seen, double origin) {
  // 1200 seen through 800 with origin −150.4 gives a maximum of 400, a page of 800 and a value of
  // 150.
  return {static_cast<int>(std::ceil(extent - seen)), static_cast<int>(seen), static_cast<int>(std::lround(-origin))};
}

}  // namespace

ScrollPosition ViewGeometry::HorizontalScroll(const ViewWindow& window) const {
  return Scroll(PictureSize(window.ratio).width, Viewport(window).width, origin_.x);
}

ScrollPosition ViewGeometry::VerticalScroll(const ViewWindow& window) const {
  return Scroll(PictureSize(window.ratio).height, Viewport(window).height, origin_.y);
}

PixelPoint ViewGeometry::PixelAt(ViewPoint point, double ratio) const {
  if (!HasPicture()) return {};
  const double scale = Scale(ratio);
  // floor makes points left of or above the picture negative before the clamp turns them into 0.
  return {std::clamp(static_cast<int>(std::floor((point.x - origin_.x) / scale)), 0, pictureWidth_ - 1),
          std::clamp(static_cast<int>(std::floor((point.y - origin_.y) / scale)), 0, pictureHeight_ - 1)};
}

PixelRect MoveSelectionCorner(std::optional<PixelRect> selected, Arrow arrow, bool byTen, int pictureWidth,
                              int pictureHeight) {
  // Without a selection, the whole picture is the start, so the first arrow shrinks it from the
  // lower right.
  const PixelRect from = selected.value_or(PixelRect{0, 0, pictureWidth - 1, pictureHeight - 1});
  const int step = byTen ? 10 : 1;
  const int dx = arrow == Arrow::Left ? -step : arrow == Arrow::Right ? step : 0;
  const int dy = arrow == Arrow::Up ? -step : arrow == Arrow::Down ? step : 0;
  // Left and top stay as they were; each moved edge is held between its opposite edge and the
  // picture's last pixel.
  return {from.left, from.top, std::clamp(from.right + dx, from.left, pictureWidth - 1),
          std::clamp(from.bottom + dy, from.top, pictureHeight - 1)};
}

}  // namespace mondoray
