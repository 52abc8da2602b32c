/*
 * Exercises the Shen-Castan edge detector in its 1-bit map form and its in-place processor form.
 * Maps are read as pictures where a set bit is white and a clear bit is a black edge pixel. They
 * are compared by exact layout, by edge counts and by containment. Cases cover a step, a disc
 * outline, settings that may only remove edges, flat and tiny images, window limits, one very long
 * edge, and processing a selection.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/errors.h"
#include "engine/image_proc.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

TRGB Grey(int v) { return TRGB{static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)}; }

std::vector<std::string> Picture(const TIEBitmap& map) {
  std::vector<std::string> rows;
  for (int y = 0; y < map.Height(); ++y) {
    std::string row;
    for (int x = 0; x < map.Width(); ++x) row += GetBit(map.GetScanLine(y), x) ? '.' : '#';
    rows.push_back(row);
  }
  return rows;
}

int64_t EdgeCount(const TIEBitmap& map) {
  int64_t n = 0;
  for (int y = 0; y < map.Height(); ++y)
    for (int x = 0; x < map.Width(); ++x) n += !GetBit(map.GetScanLine(y), x);
  return n;
}

// Black where a is black implies black where b is black.
bool EdgesWithin(const TIEBitmap& a, const TIEBitmap& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!GetBit(a.GetScanLine(y), x) && GetBit(b.GetScanLine(y), x)) return false;
  return true;
}

void DarkDisc(TIEBitmap& image) {
  // Pixels strictly within distance 7 of (20,10) are grey 40 and the rest are 200, so the disc
  // spans columns 14 to 26 and rows 4 to 16.
  MakeRGB(image, 40, 20, [](int x, int y) { return Grey((x - 20) * (x - 20) + (y - 10) * (y - 10) < 49 ? 40 : 200); });
}

TEST(EdgeMapShenCastan, StepGivesOneEdgeColumnAndTheLastRowStaysWhite) {
  TIEBitmap image, map;
  MakeRGB(image, 40, 20, [](int x, int) { return Grey(x < 20 ? 40 : 200); });
  EdgeMapShenCastan(image, map, 7, 0.035, 0.9, 0, true);
  ASSERT_EQ(map.PixelFormat(), ie1g);
  ASSERT_EQ(map.Width(), 40);
  ASSERT_EQ(map.Height(), 20);
  // The edge falls in column 19, the last dark column, not in the first light one.
  const std::string edgeRow = std::string(19, '.') + "#" + std::string(20, '.');
  const std::vector<std::string> rows = Picture(map);
  for (int y = 0; y < 19; ++y) EXPECT_EQ(rows[y], edgeRow) << "row " << y;
  // The last row carries no edge even though the step runs through it.
  EXPECT_EQ(rows[19], std::string(40, '.'));
}

TEST(EdgeMapShenCastan, DiscOutline) {
  TIEBitmap image, map;
  DarkDisc(image);
  EdgeMapShenCastan(image, map, 7, 0.035, 0.9, 0, true);
  // Each marked pixel is an outermost dark pixel of the disc; in row 4, for example, (x-20)^2 < 13
  // holds for columns 17 to 23.
  const std::vector<std::string> expected = {
      "........................................", "........................................",
      "........................................", "........................................",
      ".................#######................", "................#.......#...............",
      "...............#.........#..............", "..............#...........#.............",
      "..............#...........#.............", "..............#...........#.............",
      "..............#...........#.............", "..............#...........#.............",
      "..............#...........#.............", "..............#...........#.............",
      "...............#.........#..............", "................#.......#...............",
      ".................#######................", "........................................",
      "........................................", "........................................"};
  EXPECT_EQ(Picture(map), expected);
}

// Thinning and switching hysteresis off only turn kept edge pixels white: the walks are the same.
TEST(EdgeMapShenCastan, ThinningAndNoHysteresisKeepASubset) {
  TIEBitmap image, full, thinned, single;
  DarkDisc(image);
  EdgeMapShenCastan(image, full, 7, 0.2, 0.9, 0, true);
  EdgeMapShenCastan(image, thinned, 7, 0.2, 0.9, 2, true);
  EdgeMapShenCastan(image, single, 7, 0.2, 0.9, 0, false);
  EXPECT_TRUE(EdgesWithin(thinned, full));
  EXPECT_TRUE(EdgesWithin(single, full));
  // Thinning must remove at least one edge pixel, while switching hysteresis off only has to add
  // none.
  EXPECT_LT(EdgeCount(thinned), EdgeCount(full));
}

TEST(EdgeMapShenCastan, UniformAndTinyImagesGiveWhiteMaps) {
  struct Case {
    int width, height;
  };
  // The 1 x 1 and 3 x 2 images check that tiny sizes come back with the same width and no edges.
  for (const Case& c : {Case{40, 20}, Case{1, 1}, Case{3, 2}}) {
    TIEBitmap image, map;
    MakeRGB(image, c.width, c.height, [](int, int) { return Grey(90); });
    EdgeMapShenCastan(image, map, 7, 0.035, 0.9, 0, true);
    ASSERT_EQ(map.Width(), c.width);
    EXPECT_EQ(EdgeCount(map), 0) << c.width << " x " << c.height;
  }
}

TEST(EdgeMapShenCastan, RefusesWindowsBeyondTheBorder) {
  TIEBitmap image, map;
  MakeRGB(image, 8, 8, [](int x, int) { return Grey(x * 30); });
  // On this 8 x 8 image the window is accepted up to 51 and refused at 52 and at 0, each refusal
  // throwing Error.
  EXPECT_THROW(EdgeMapShenCastan(image, map, 52, 0.035, 0.9, 0, true), Error);
  EXPECT_THROW(EdgeMapShenCastan(image, map, 0, 0.035, 0.9, 0, true), Error);
  EXPECT_NO_THROW(EdgeMapShenCastan(image, map, 51, 0.035, 0.9, 0, true));
}

// A dark square spiral band, 3 pixels wide, over the whole picture: its outline is one closed
// chain of millions of pixels, which the walk follows without growing the call stack.
TEST(EdgeMapShenCastan, LongSpiralEdgeOn4000x4000) {
  constexpr int n = 4000, spacing = 8;
  TIEBitmap image;
  image.Allocate(n, n, ie24RGB);
  image.Fill(clWhite);
  auto dark = [&](int x, int y) {
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) image.RGBRow(y + dy)[x + dx] = Grey(0);
  };
  // The 3 x 3 stamp at n-7 reaches n-5, leaving a white margin four pixels wide on every side.
  int left = 4, top = 4, right = n - 7, bottom = n - 7;
  while (left + spacing < right && top + spacing < bottom) {
    for (int x = left; x <= right; ++x) dark(x, top);
    for (int y = top; y <= bottom; ++y) dark(right, y);
    for (int x = right; x >= left; --x) dark(x, bottom);
    // Top advances before the left side is drawn, so that side ends 8 rows below where this turn's
    // band began instead of closing a square.
    top += spacing;
    for (int y = bottom; y >= top; --y) dark(left, y);
    left += spacing;
    right -= spacing;
    bottom -= spacing;
  }
  TIEBitmap map;
  EdgeMapShenCastan(image, map, 7, 0.1, 0.9, 0, true);
  // A bound of three million edge pixels can only be met if the map marks the outline across the
  // whole picture.
  EXPECT_GT(EdgeCount(map), 3'000'000);
}

TEST(EdgeDetect_ShenCastan, ImageBecomesTheMapOrTheSelectionItsBlackAndWhite) {
  TIEBitmap expected;
  {
    TIEBitmap image;
    DarkDisc(image);
    // The map from the standalone function is the reference for the in-place result; the processor
    // form takes the two fractional arguments before the window.
    EdgeMapShenCastan(image, expected, 7, 0.035, 0.9, 0, true);
    TImageProc proc(image);
    std::vector<int> reports;
    proc.OnProgress = [&](TImageProc&, int p) { reports.push_back(p); };
    EdgeDetect_ShenCastan(proc, 0.035, 0.9, 7, 0, true);
    EXPECT_TRUE(test::SamePixels(image, expected));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 100);
  }
  BitmapView view;
  DarkDisc(view.IEBitmap());
  TIEBitmap before, box, boxMap;
  before.Assign(view.IEBitmap());
  box.Allocate(21, 20, ie24RGB);
  before.CopyRectTo(box, 10, 0, 0, 0, 21, 20);
  // The reference for the selection is the map of the cropped 21 x 20 area alone, so the selection
  // is processed as an image of its own, with its own borders.
  EdgeMapShenCastan(box, boxMap, 7, 0.035, 0.9, 0, true);
  // The corners are inclusive, giving columns 10 to 30 and rows 0 to 19, which matches the box.
  view.SelectRect(10, 0, 30, 19);
  TImageProc proc(view);
  EdgeDetect_ShenCastan(proc, 0.035, 0.9, 7, 0, true);
  const TIEBitmap& image = view.IEBitmap();
  ASSERT_EQ(image.PixelFormat(), ie24RGB);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      // Outside the selection pixels keep their old colour; inside, the image stays 24-bit and
      // each map bit becomes grey 255 when set or 0 when clear.
      const TRGB expectedPixel = x < 10 || x > 30 ? before.RGBRow(y)[x]
                                                   : Grey(GetBit(boxMap.GetScanLine(y), x - 10) ? 255 : 0);
      ASSERT_EQ(image.RGBRow(y)[x], expectedPixel) << x << "," << y;
    }
}

}  // namespace
}  // namespace mondoray
