#pragma once
// The picture view's geometry without a widget: the zoom (a fit or a free one), where the picture
// lies in the window, the scroll bars it needs and their ranges, the image pixel under a point,
// and the keyboard's steps of the selection. The desktop widget paints what this computes and
// forwards its input.

#include <optional>

namespace mondoray {

// Logical widget coordinates.
struct ViewPoint {
  double x = 0, y = 0;
};
struct ViewSize {
  double width = 0, height = 0;
};
// Image pixels.
struct PixelPoint {
  int x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};
// Both corners inclusive, as a selection mask holds them.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelRect&) const = default;
};

// The window the picture is seen in, as it is at the moment of a call: its logical size, its
// device pixels per logical pixel and the thickness a scroll bar would take.
struct ViewWindow {
  int width = 0, height = 0;
  double ratio = 1.0;
  int barExtent = 0;
};

// What a scroll bar shows: its range 0 .. maximum, its page and where it stands.
struct ScrollPosition {
  int maximum = 0, pageStep = 0, value = 0;
  bool operator==(const ScrollPosition&) const = default;
};

enum class Arrow { Left, Right, Up, Down };

class ViewGeometry {
 public:
  static constexpr double kMinZoom = 0.01;
  static constexpr double kMaxZoom = 32.0;

  // 0 x 0: no picture. Zoom and position stay until the next Layout.
  void SetPicture(int width, int height);
  bool HasPicture() const { return pictureWidth_ > 0 && pictureHeight_ > 0; }

  // On: Layout fits the whole picture to the window, and no scroll bar shows.
  bool AutoFit() const { return autoFit_; }
  void SetAutoFit(bool on) { autoFit_ = on; }
  double Zoom() const { return zoom_; }  // device pixels per image pixel
  ViewPoint Origin() const { return origin_; }  // where image pixel (0, 0) lies
  double Scale(double ratio) const { return zoom_ / ratio; }  // logical pixels per image pixel
  // The picture's size on screen, in logical pixels.
  ViewSize PictureSize(double ratio) const;

  // The scroll bars placed by the last layout.
  bool HorizontalBar() const { return horizontalBar_; }
  bool VerticalBar() const { return verticalBar_; }
  // The part of the window the picture is seen in: all of it less the scroll bars shown.
  ViewSize Viewport(const ViewWindow& window) const;
  ViewPoint ViewportCentre(const ViewWindow& window) const;
  // The picture is larger than the part seen.
  bool Pannable(const ViewWindow& window) const;

  // The fit's zoom (with AutoFit) and the position for the window's size.
  void Layout(const ViewWindow& window);
  // Places the scroll bars, then centres a picture smaller than the viewport and keeps a larger
  // one from leaving a gap at its edges.
  void ClampOrigin(const ViewWindow& window);
  void PanBy(ViewPoint delta, const ViewWindow& window);
  // Zooms to zoom (limited to kMinZoom .. kMaxZoom) keeping the image point under anchor where
  // it is, as far as the clamp allows. Without a picture only the zoom is kept.
  void ZoomAround(double zoom, ViewPoint anchor, const ViewWindow& window);

  ScrollPosition HorizontalScroll(const ViewWindow& window) const;
  ScrollPosition VerticalScroll(const ViewWindow& window) const;
  // The origin for a scroll bar moved to value.
  void ScrollHorizontallyTo(int value, const ViewWindow& window) { PanBy({-value - origin_.x, 0}, window); }
  void ScrollVerticallyTo(int value, const ViewWindow& window) { PanBy({0, -value - origin_.y}, window); }

  // The image pixel under a point of the window, clamped to the picture; (0, 0) without one.
  PixelPoint PixelAt(ViewPoint point, double ratio) const;

 private:
  int pictureWidth_ = 0, pictureHeight_ = 0;
  bool autoFit_ = false;
  double zoom_ = 1.0;
  ViewPoint origin_;
  bool horizontalBar_ = false, verticalBar_ = false;
  int barExtent_ = 0;  // the thickness the bars shown were given
};

// The keyboard's step of a selection on a picture of the given size: an arrow moves the lower
// right corner by one pixel, or by ten, never past the picture nor before the upper left corner.
// Without a selection the whole picture is the start.
PixelRect MoveSelectionCorner(std::optional<PixelRect> selected, Arrow arrow, bool byTen, int pictureWidth,
                              int pictureHeight);

}  // namespace mondoray
