/*
 * Tests EdgeMapOf, which writes a bilevel map of an RGB picture with a clear bit on each edge
 * pixel, and EdgeMap, which does the same through a Processor. EdgeMap takes the same values in
 * another order: the two fractions first, then the window. The helpers turn a map into rows of
 * text, count its clear bits and check that one map's edges lie within another's. The cases cover
 * a step, a disc outline, the subsets left by thinning or single thresholding, flat and tiny
 * pictures, window limits and a spiral with millions of edge pixels. They also check the Processor
 * path on the whole picture and on a selection.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/errors.h"
#include "engine/processor.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

Rgb Grey(int v) { return Rgb{static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)}; }

// Shows a clear bit (edge) as '#' and a set bit as '.', one string per row, so a failure prints as
// a readable picture.
std::vector<std::string> Picture(const Bitmap& map) {
  std::vector<std::string> rows;
  for (int y = 0; y < map.Height(); ++y) {
    std::string row;
    for (int x = 0; x < map.Width(); ++x) row += GetBit(map.GetScanLine(y), x) ? '.' : '#';
    rows.push_back(row);
  }
  return rows;
}

// Counts clear bits, which are the edge pixels.
int64_t EdgeCount(const Bitmap& map) {
  int64_t n = 0;
  for (int y = 0; y < map.Height(); ++y)
    for (int x = 0; x < map.Width(); ++x) n += !GetBit(map.GetScanLine(y), x);
  return n;
}

// Black where a is black implies black where b is black.
bool EdgesWithin(const Bitmap& a, const Bitmap& b) {
  // Stops at the first pixel that is an edge in a but not in b.
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!GetBit(a.GetScanLine(y), x) && GetBit(b.GetScanLine(y), x)) return false;
  return true;
}

// A disc of grey 40 on grey 200, with centre (20, 10) and squared radius under 49.
void DarkDisc(Bitmap& image) {
  MakeRGB(image, 40, 20, [](int x, int y) { return Grey((x - 20) * (x - 20) + (y - 10) * (y - 10) < 49 ? 40 : 200); });
}

TEST(EdgeMapOf, StepGivesOneEdgeColumnAndTheLastRowStaysWhite) {
  Bitmap image, map;
  MakeRGB(image, 40, 20, [](int x, int) { return Grey(x < 20 ? 40 : 200); });
  EdgeMapOf(image, map, 7, 0.035, 0.9, 0, true);
  ASSERT_EQ(map.Format(), PixelFormat::Bilevel);
  ASSERT_EQ(map.Width(), 40);
  ASSERT_EQ(map.Height(), 20);
  // The edge falls on column 19, the last dark column, and not on the first light one.
  const std::string edgeRow = std::string(19, '.') + "#" + std::string(20, '.');
  const std::vector<std::string> rows = Picture(map);
  for (int y = 0; y < 19; ++y) EXPECT_EQ(rows[y], edgeRow) << "row " << y;
  EXPECT_EQ(rows[19], std::string(40, '.'));
}

TEST(EdgeMapOf, DiscOutline) {
  Bitmap image, map;
  DarkDisc(image);
  // The outline lies on the disc's own outer pixels. Row 4 has y - 10 = -6, so columns 17..23 give
  // at most 9 + 36 = 45 < 49 and column 24 gives 52. On row 10, columns 14 and 26 give 36.
  EdgeMapOf(image, map, 7, 0.035, 0.9, 0, true);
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
TEST(EdgeMapOf, ThinningAndNoHysteresisKeepASubset) {
  Bitmap image, full, thinned, single;
  DarkDisc(image);
  // A higher fraction than the other tests (0.2), with thinning 2 and then hysteresis off as the
  // only changes.
  EdgeMapOf(image, full, 7, 0.2, 0.9, 0, true);
  EdgeMapOf(image, thinned, 7, 0.2, 0.9, 2, true);
  EdgeMapOf(image, single, 7, 0.2, 0.9, 0, false);
  EXPECT_TRUE(EdgesWithin(thinned, full));
  EXPECT_TRUE(EdgesWithin(single, full));
  // Thinning has to remove at least one pixel, or the subset check would pass trivially.
  EXPECT_LT(EdgeCount(thinned), EdgeCount(full));
}

TEST(EdgeMapOf, UniformAndTinyImagesGiveWhiteMaps) {
  struct Case {
    int width, height;
  };
  // The 1x1 and 3x2 pictures are smaller than the window of 7.
  for (const Case& c : {Case{40, 20}, Case{1, 1}, Case{3, 2}}) {
    Bitmap image, map;
    MakeRGB(image, c.width, c.height, [](int, int) { return Grey(90); });
    EdgeMapOf(image, map, 7, 0.035, 0.9, 0, true);
    ASSERT_EQ(map.Width(), c.width);
    EXPECT_EQ(EdgeCount(map), 0) << c.width << " x " << c.height;
  }
}

TEST(EdgeMapOf, RefusesWindowsBeyondTheBorder) {
  Bitmap image, map;
  MakeRGB(image, 8, 8, [](int x, int) { return Grey(x * 30); });
  // On this 8x8 picture the window must lie between 1 and 51: 0 and 52 throw, 51 does not.
  EXPECT_THROW(EdgeMapOf(image, map, 52, 0.035, 0.9, 0, true), Error);
  EXPECT_THROW(EdgeMapOf(image, map, 0, 0.035, 0.9, 0, true), Error);
  EXPECT_NO_THROW(EdgeMapOf(image, map, 51, 0.035, 0.9, 0, true));
}

// A dark square spiral band, 3 pixels wide, over the whole picture: its outline is one closed
// chain of millions of pixels, which the walk follows without growing the call stack.
TEST(EdgeMapOf, LongSpiralEdgeOn4000x4000) {
  // Each dark call paints a 3x3 block from (x, y), so right and bottom stop at n - 7 to keep it
  // inside the picture.
  constexpr int n = 4000, spacing = 8;
  Bitmap image;
  image.Allocate(n, n, PixelFormat::Rgb24);
  image.Fill(kWhiteColour);
  auto dark = [&](int x, int y) {
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) image.RGBRow(y + dy)[x + dx] = Grey(0);
  };
  int left = 4, top = 4, right = n - 7, bottom = n - 7;
  while (left + spacing < right && top + spacing < bottom) {
    for (int x = left; x <= right; ++x) dark(x, top);
    for (int y = top; y <= bottom; ++y) dark(right, y);
    for (int x = right; x >= left; --x) dark(x, bottom);
    // Top moves down before the left leg is drawn, so that leg stops short of the ring's own top.
    // This opening links each ring to the next into one spiral.
    top += spacing;
    for (int y = bottom; y >= top; --y) dark(left, y);
    left += spacing;
    right -= spacing;
    bottom -= spacing;
  }
  Bitmap map;
  EdgeMapOf(image, map, 7, 0.1, 0.9, 0, true);
  EXPECT_GT(EdgeCount(map), 3'000'000);
}

// First the whole picture: EdgeMap must match EdgeMapOf exactly and finish its progress at 100.
TEST(EdgeMap, ImageBecomesTheMapOrTheSelectionItsBlackAndWhite) {
  Bitmap expected;
  {
    Bitmap image;
    DarkDisc(image);
    EdgeMapOf(image, expected, 7, 0.035, 0.9, 0, true);
    Processor proc(image);
    std::vector<int> reports;
    proc.onProgress = [&](Processor&, int p) { reports.push_back(p); };
    EdgeMap(proc, 0.035, 0.9, 7, 0, true);
    EXPECT_TRUE(test::SamePixels(image, expected));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 100);
  }
  BitmapView view;
  DarkDisc(view.Picture());
  Bitmap before, box, boxMap;
  before.Assign(view.Picture());
  // Copies columns 10..30 into a 21x20 box, matching the inclusive selection (10, 0)..(30, 19), so
  // the map is made from the selected pixels alone.
  box.Allocate(21, 20, PixelFormat::Rgb24);
  before.CopyRectTo(box, 10, 0, 0, 0, 21, 20);
  EdgeMapOf(box, boxMap, 7, 0.035, 0.9, 0, true);
  view.SelectRect(10, 0, 30, 19);
  Processor proc(view);
  EdgeMap(proc, 0.035, 0.9, 7, 0, true);
  const Bitmap& image = view.Picture();
  ASSERT_EQ(image.Format(), PixelFormat::Rgb24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      // Outside the selection the pixels are kept. Inside, a set bit becomes white and a clear bit
      // becomes black, and the picture stays Rgb24.
      const Rgb expectedPixel = x < 10 || x > 30 ? before.RGBRow(y)[x]
                                                   : Grey(GetBit(boxMap.GetScanLine(y), x - 10) ? 255 : 0);
      ASSERT_EQ(image.RGBRow(y)[x], expectedPixel) << x << "," << y;
    }
}

}  // namespace
}  // namespace mondoray
