/*
 * ViewGeometry keeps a picture's size, the zoom, the picture's origin in logical window units, and
 * which scroll bars show. The tests set a picture, lay it out by fit or by ZoomAround, then pan,
 * scroll and map points back to pixels. A ViewWindow carries the window's width, height, device
 * pixel ratio and scroll-bar thickness. The zoom counts device pixels per image pixel, so the
 * logical scale is the zoom divided by the ratio.
 */
#include "desktop/view_geometry.h"

#include <gtest/gtest.h>

namespace mondoray {
namespace {

// Sets the picture, then zooms around an empty anchor.
ViewGeometry Showing(int width, int height, double zoom, const ViewWindow& window) {
  ViewGeometry geometry;
  geometry.SetPicture(width, height);
  geometry.ZoomAround(zoom, {}, window);
  return geometry;
}

TEST(ViewGeometry, FitShowsTheWholePictureCentredWithoutScrollBars) {
  struct Case {
    int windowWidth, windowHeight;
    double ratio;
    int pictureWidth, pictureHeight;
    double zoom, originX, originY;
  };
  // The fitted logical scale is the smaller of window/picture on the two axes, and the zoom is
  // that scale times the ratio, while the other axis is centred. For 3000 × 2000 in 1000 × 500 at
  // 1.5, the scale is min(1/3, 1/4) = 0.25 and the zoom is 0.375. The picture is then 750 wide, so
  // the origin x is (1000 − 750) / 2 = 125.
  const Case cases[] = {
      {800, 600, 1.0, 600, 400, 800.0 / 600, 0, (600 - 400 * 800.0 / 600) / 2},  // wide: the width limits
      {800, 600, 2.0, 600, 400, 1600.0 / 600, 0, (600 - 400 * 800.0 / 600) / 2},  // same logical layout
      {800, 600, 1.0, 400, 1000, 0.6, 280, 0},                                    // tall: the height limits
      {1000, 500, 1.5, 3000, 2000, 0.375, 125, 0},                                // shrunk, fractional ratio
      {300, 300, 1.0, 10, 10, 30, 0, 0},                                          // enlarged past 100 %
  };
  for (const Case& c : cases) {
    const ViewWindow window{c.windowWidth, c.windowHeight, c.ratio, 16};
    ViewGeometry geometry;
    geometry.SetPicture(c.pictureWidth, c.pictureHeight);
    geometry.SetAutoFit(true);
    geometry.Layout(window);
    EXPECT_DOUBLE_EQ(geometry.Zoom(), c.zoom) << c.pictureWidth << "x" << c.pictureHeight;
    EXPECT_NEAR(geometry.Origin().x, c.originX, 1e-9);
    EXPECT_NEAR(geometry.Origin().y, c.originY, 1e-9);
    EXPECT_FALSE(geometry.HorizontalBar() || geometry.VerticalBar());
    EXPECT_FALSE(geometry.Pannable(window));
  }
  // A window of no size keeps the zoom it had.
  ViewGeometry geometry = Showing(600, 400, 2.0, {100, 100, 1.0, 16});
  geometry.SetAutoFit(true);
  geometry.Layout({0, 0, 1.0, 16});
  EXPECT_EQ(geometry.Zoom(), 2.0);
}

TEST(ViewGeometry, ZoomAroundAnAnchorKeepsTheImagePointUnderIt) {
  struct Case {
    double ratio, from, to, anchorX, anchorY;
  };
  const Case cases[] = {
      {1.0, 1.0, 2.0, 100, 50},  {1.0, 2.0, 3.5, 250, 180}, {2.0, 1.0, 4.0, 120, 90},
      {1.0, 4.0, 2.0, 100, 50}, {1.5, 3.0, 6.0, 10, 190},
  };
  const int extent = 10;
  for (const Case& c : cases) {
    const ViewWindow window{300, 200, c.ratio, extent};
    ViewGeometry geometry = Showing(600, 400, c.from, window);
    geometry.PanBy({-150, -120}, window);  // away from the corner, so the clamp leaves room
    // Maps the anchor back to image coordinates through the origin and the logical scale,
    // Scale(ratio).
    const auto imagePoint = [&] {
      const double scale = geometry.Scale(c.ratio);
      return ViewPoint{(c.anchorX - geometry.Origin().x) / scale, (c.anchorY - geometry.Origin().y) / scale};
    };
    const ViewPoint before = imagePoint();
    geometry.ZoomAround(c.to, {c.anchorX, c.anchorY}, window);
    EXPECT_EQ(geometry.Zoom(), c.to);
    EXPECT_NEAR(imagePoint().x, before.x, 1e-9) << c.from << " -> " << c.to;
    EXPECT_NEAR(imagePoint().y, before.y, 1e-9) << c.from << " -> " << c.to;
  }
  // The zoom stays within its limits, with a picture or without one.
  ViewGeometry geometry = Showing(600, 400, 1000.0, {300, 200, 1.0, extent});
  EXPECT_EQ(geometry.Zoom(), ViewGeometry::kMaxZoom);
  ViewGeometry none;
  none.ZoomAround(0.0001, {}, {300, 200, 1.0, extent});
  EXPECT_EQ(none.Zoom(), ViewGeometry::kMinZoom);
}

TEST(ViewGeometry, PanStopsAtTheFarEdgesAndTheScrollBarsFollow) {
  // 600 × 400 at zoom 1 overflows 300 × 200 on both axes, so both bars show, and each takes the
  // extent of 10, which leaves a viewport of 290 × 190.
  const ViewWindow window{300, 200, 1.0, 10};
  ViewGeometry geometry = Showing(600, 400, 1.0, window);
  ASSERT_TRUE(geometry.HorizontalBar() && geometry.VerticalBar());
  EXPECT_EQ(geometry.Viewport(window).width, 290);
  EXPECT_EQ(geometry.Viewport(window).height, 190);
  EXPECT_TRUE(geometry.Pannable(window));

  geometry.PanBy({-10000, -10000}, window);  // to the lower right corner
  // At the lower right the origin is the viewport minus the picture: -310 and -210.
  EXPECT_EQ(geometry.Origin().x, 290 - 600);
  EXPECT_EQ(geometry.Origin().y, 190 - 400);
  // The scroll value is how far the picture is panned, 310 = 600 − 290.
  EXPECT_EQ(geometry.HorizontalScroll(window), (ScrollPosition{310, 290, 310}));
  EXPECT_EQ(geometry.VerticalScroll(window), (ScrollPosition{210, 190, 210}));
  // The last half pixel of the viewport maps to the picture's last pixel.
  EXPECT_EQ(geometry.PixelAt({289.5, 189.5}, 1.0), (PixelPoint{599, 399}));

  geometry.PanBy({10000, 10000}, window);  // back to the upper left
  EXPECT_EQ(geometry.Origin().x, 0);
  EXPECT_EQ(geometry.Origin().y, 0);
  EXPECT_EQ(geometry.HorizontalScroll(window).value, 0);

  // The scroll value is the negated origin, so scrolling to 100 sets x to -100.
  geometry.ScrollHorizontallyTo(100, window);
  geometry.ScrollVerticallyTo(50, window);
  EXPECT_EQ(geometry.Origin().x, -100);
  EXPECT_EQ(geometry.Origin().y, -50);
}

TEST(ViewGeometry, ScrollBarsShowWhereThePictureIsLargerAndNarrowTheOtherSide) {
  struct Case {
    int pictureWidth, pictureHeight;
    bool horizontal, vertical;
    double originY;  // an axis without a bar centres the picture
  };
  // 295 × 195 fits and is centred at y (200 − 195) / 2 = 2.5. For 600 × 100, the horizontal bar
  // leaves 190, so y is (190 − 100) / 2 = 45. For 305 × 195, the horizontal bar leaves 190, which
  // is less than 195, so a vertical bar is needed as well.
  const Case cases[] = {
      {295, 195, false, false, 2.5},
      {600, 100, true, false, 45},   // the bar takes 10 of the 200
      {305, 195, true, true, 0},     // the first bar makes the picture too tall for the rest
      {100, 600, false, true, 0},
  };
  const ViewWindow window{300, 200, 1.0, 10};
  for (const Case& c : cases) {
    const ViewGeometry geometry = Showing(c.pictureWidth, c.pictureHeight, 1.0, window);
    EXPECT_EQ(geometry.HorizontalBar(), c.horizontal) << c.pictureWidth << "x" << c.pictureHeight;
    EXPECT_EQ(geometry.VerticalBar(), c.vertical) << c.pictureWidth << "x" << c.pictureHeight;
    EXPECT_EQ(geometry.Origin().y, c.originY) << c.pictureWidth << "x" << c.pictureHeight;
  }
}

TEST(ViewGeometry, PixelUnderAPointIsClampedToThePicture) {
  const ViewWindow window{400, 400, 2.0, 10};
  ViewGeometry geometry;
  // With no picture every point maps to 0, 0.
  EXPECT_EQ(geometry.PixelAt({50, 50}, 2.0), (PixelPoint{0, 0}));  // no picture
  geometry.SetPicture(100, 50);
  geometry.SetAutoFit(true);
  geometry.Layout(window);  // 4 logical pixels per image pixel, the picture at y 100 .. 300
  struct Case {
    double x, y;
    PixelPoint pixel;
  };
  // A pixel is (point − origin) / 4 rounded down and clamped to 0..99 and 0..49, so 3.99 stays in
  // pixel 0 while 4 reaches pixel 1, and points outside the picture land on its nearest edge.
  const Case cases[] = {
      {0, 100, {0, 0}},       {3.99, 103.99, {0, 0}}, {4, 104, {1, 1}},    {399.9, 299.9, {99, 49}},
      {-50, 0, {0, 0}},       {1000, 1000, {99, 49}}, {200, 50, {50, 0}},  {200, 350, {50, 49}},
  };
  for (const Case& c : cases) EXPECT_EQ(geometry.PixelAt({c.x, c.y}, 2.0), c.pixel) << c.x << "," << c.y;
}

TEST(ViewGeometry, KeysMoveTheSelectionsLowerRightCornerWithinThePicture) {
  struct Case {
    std::optional<PixelRect> selected;
    Arrow arrow;
    bool byTen;
    PixelRect moved;
  };
  // The last two fields are the lower-right corner in inclusive pixels. One step moves it by 1 and
  // byTen moves it by 10. It stops at the upper-left corner and at 99, 79 in a 100 × 80 picture.
  // With no selection the whole picture, 0, 0 to 99, 79, is moved.
  const PixelRect some{10, 20, 50, 60};
  const Case cases[] = {
      {some, Arrow::Right, false, {10, 20, 51, 60}},
      {some, Arrow::Down, true, {10, 20, 50, 70}},
      {some, Arrow::Left, true, {10, 20, 40, 60}},
      {some, Arrow::Up, false, {10, 20, 50, 59}},
      {PixelRect{10, 20, 15, 25}, Arrow::Left, true, {10, 20, 10, 25}},  // not before the upper left
      {PixelRect{10, 20, 15, 25}, Arrow::Up, true, {10, 20, 15, 20}},
      {PixelRect{10, 20, 95, 75}, Arrow::Right, true, {10, 20, 99, 75}},  // not past the picture
      {PixelRect{10, 20, 95, 75}, Arrow::Down, true, {10, 20, 95, 79}},
      {std::nullopt, Arrow::Left, false, {0, 0, 98, 79}},  // no selection: from the whole picture
      {std::nullopt, Arrow::Right, true, {0, 0, 99, 79}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MoveSelectionCorner(c.selected, c.arrow, c.byTen, 100, 80), c.moved) << static_cast<int>(c.arrow);
}

}  // namespace
}  // namespace mondoray
