/*
 * Tests the filter table and FilterImage. Every entry must resolve from its name and its old
 * alias, and the filtered result must be blended into the picture before it by the opacity given.
 * The in-place blend and the copy-and-merge road taken with undo snapshots must agree in pixels
 * and in events. A contrast strength must become tenths of an amount, a selection must confine the
 * blend, and one-shot entries must run with their table's arguments. Preview sizes are checked
 * against what ResampleTo makes of them.
 */
#include "shell/filter_step.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/merge.h"
#include "geometry/resample.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

TEST(FilterStepTest, TableNamesAndCaptions) {
  const char* names[] = {"contrast", "depth", "auto-equalize", "sharpen", "wallis", "grey-world", "conversion-depth"};
  const char* oldNames[] = {"Contrast",     "Tiefen", "AutoEqualize", "AutoSharp", "WallisFilter",
                            "WhiteBalance_GrayWorld", "AutoImageEnhance3"};
  // The table's order must match the enum: entry i has type i, and the names arrays are listed in
  // that same order.
  for (int i = 0; i < kFilterTypeCount; ++i) {
    const FilterInfo& info = Filters()[static_cast<size_t>(i)];
    EXPECT_EQ(static_cast<int>(info.type), i);
    EXPECT_EQ(info.name, names[i]);
    EXPECT_EQ(FilterTypeFromName(names[i]), info.type);
    EXPECT_EQ(FilterTypeFromName(oldNames[i]), info.type);
  }
  // A lower-case spelling of an old alias still resolves, while "Sharp" is no filter name at all.
  EXPECT_EQ(FilterTypeFromName("autosharp"), FilterType::EdgeSharpen);
  EXPECT_EQ(FilterTypeFromName("Sharp"), std::nullopt);
  EXPECT_EQ(FilterInfoOf(FilterType::EdgeSharpen).caption, "Schärfen");
  // The conversion-only depth entry has an empty caption.
  EXPECT_EQ(FilterInfoOf(FilterType::ConversionDepthCorrection).caption, "");
}

TEST(FilterStepTest, BlendsTheFilteredImageWithTheImageBefore) {
  // Grey world turns (b 100, g 50, r 25) into (100, 100, 100); at 20 %: Round(0.2 f + 0.8 b).
  const auto make = [](Bitmap& image) {
    MakeRGB(image, 2, 1, [](int x, int) { return x ? Rgb{100, 50, 25} : Rgb{0, 0, 0}; });
  };
  // At opacity 20 the second channel gives Round(0.2 * 100 + 0.8 * 50) = 60 and the third gives
  // Round(0.2 * 100 + 0.8 * 25) = 40, while the first stays 100. Opacity 100 keeps the filter's
  // full result, and opacity 0 keeps the input.
  for (auto [opacity, expected] : {std::pair{20, Rgb{100, 60, 40}}, std::pair{100, Rgb{100, 100, 100}},
                                   std::pair{0, Rgb{100, 50, 25}}}) {
    Bitmap image;
    make(image);
    Processor proc(image);
    FilterImage(proc, FilterType::ConversionGreyWorld, opacity);
    EXPECT_EQ(image.RGBRow(0)[1], expected) << opacity;
  }
}

TEST(FilterStepTest, BlendingInTheLastStageMatchesACopyAndAMerge) {
  // Without undo snapshots these filters blend as they go; with them they take the copy and merge
  // road. Pixels, progress and finishing events must not tell the two apart.
  const auto run = [](FilterType filter, int opacity, bool autoUndo, Bitmap& image, std::vector<int>& events) {
    MakeRGB(image, 37, 23, [](int x, int y) {
      // 7 * x + y can exceed 255, and static_cast to uint8_t wraps it modulo 256.
      return Rgb{static_cast<uint8_t>(7 * x + y), static_cast<uint8_t>(200 - 5 * y), static_cast<uint8_t>(x * y % 256)};
    });
    Processor proc(image);
    UndoStore undo;
    if (autoUndo) proc.autoUndo = &undo;
    proc.onProgress = [&](Processor&, int percent) { events.push_back(percent); };
    proc.onFinishWork = [&](Processor&) { events.push_back(-1); };
    FilterImage(proc, filter, opacity);
  };
  for (const FilterType filter :
       {FilterType::ConversionDepthCorrection, FilterType::DepthCorrection, FilterType::ConversionGreyWorld})
    for (const int opacity : {20, 55, 100}) {
      Bitmap blended, merged;
      std::vector<int> blendedEvents, mergedEvents;
      run(filter, opacity, false, blended, blendedEvents);
      run(filter, opacity, true, merged, mergedEvents);
      EXPECT_TRUE(test::SamePixels(blended, merged)) << opacity;
      EXPECT_EQ(blendedEvents, mergedEvents) << opacity;
    }
}

TEST(FilterStepTest, ContrastStrengthIsTheAmountInTenths) {
  // A strength of n must give the same pixels as ContrastEqualize with an amount of n / 10.
  for (auto [strength, amount] : {std::pair{1, 0.1}, std::pair{10, 1.0}, std::pair{4, 0.4}}) {
    Bitmap viaStep, direct;
    MakeRGB(viaStep, 30, 20, [](int x, int y) { return Rgb{static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 9), 60}; });
    direct.Assign(viaStep);
    Processor stepProc(viaStep), directProc(direct);
    FilterImage(stepProc, FilterType::ContrastEqualize, 100, strength);
    ContrastEqualize(directProc, amount);
    EXPECT_TRUE(test::SamePixels(viaStep, direct)) << strength;
  }
}

TEST(FilterStepTest, WithASelectionEachPixelBlendsWithItsOwnEarlierValue) {
  const auto pixel = [](int x, int y) {
    return Rgb{static_cast<uint8_t>(20 * x + y), static_cast<uint8_t>(90 - 10 * y), static_cast<uint8_t>(5 * x)};
  };
  BitmapView view;
  MakeRGB(view.Picture(), 8, 6, pixel);
  // The selection's bounds are inclusive: columns 2 to 6 and rows 1 to 4, a box 5 wide and 4 high,
  // matching the box built below and the inside test.
  view.SelectRect(2, 1, 6, 4);
  Processor proc(view);
  FilterImage(proc, FilterType::ConversionGreyWorld, 20);

  // The same on the selected box alone.
  Bitmap box, before;
  MakeRGB(box, 5, 4, [&](int x, int y) { return pixel(x + 2, y + 1); });
  before.Assign(box);
  Processor boxProc(box);
  GreyWorldBalance(boxProc);
  // The reference runs grey world on the box alone and then merges it with the copy taken before
  // at 20 %. Pixels outside the selection must stay as they were made.
  MergeWithOpacity(boxProc, before, 20);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x <= 6 && y >= 1 && y <= 4;
      EXPECT_EQ(view.Picture().RGBRow(y)[x], inside ? box.RGBRow(y - 1)[x - 2] : pixel(x, y)) << x << "," << y;
    }
}

// At full opacity the step leaves exactly what the operation gives with the table's arguments.
TEST(FilterStepTest, OneShotEntriesRunTheirOperationsWithTheTableArguments) {
  struct Case {
    FilterType filter;
    // A plain function pointer works here because captureless lambdas convert to one.
    void (*direct)(Processor&);
  } cases[] = {
      {FilterType::AutoEqualize, [](Processor& p) { AutoEqualize(p); }},
      {FilterType::EdgeSharpen, [](Processor& p) { EdgeSharpen(p, 68, 0.035); }},
      {FilterType::WallisFilter, [](Processor& p) { WallisFilter(p, 2, 2, 50, 50, 50, 10, 50, false); }},
  };
  for (const Case& c : cases) {
    Bitmap viaStep, direct;
    MakeRGB(viaStep, 40, 30, [](int x, int y) {
      // A disc of radius 8 around (20, 15) has value 50 and the rest has 190. Adding x % 5 or
      // taking away y % 7 keeps every channel between 44 and 194.
      const uint8_t v = (x - 20) * (x - 20) + (y - 15) * (y - 15) < 64 ? 50 : 190;
      return Rgb{v, static_cast<uint8_t>(v + x % 5), static_cast<uint8_t>(v - y % 7)};
    });
    direct.Assign(viaStep);
    Processor stepProc(viaStep), directProc(direct);
    FilterImage(stepProc, c.filter, 100);
    c.direct(directProc);
    EXPECT_TRUE(test::SamePixels(viaStep, direct)) << FilterInfoOf(c.filter).name;
  }
}

// OptimizePreviewSize brings the long side to 400, even for a smaller picture (200x100 gives
// 400x200), and scales the short side with truncation: 1000x3 gives 3 * 400 / 1000 = 1.2, hence 1,
// and 2000x4 gives 0.8, hence 0. ResampleTo treats a 0 as keeping the source's side, so 2000x4
// comes out at 400x4 and 3x10000 at 3x400.
TEST(FilterStepTest, PreviewSize) {
  struct Case {
    int w, h;
    PreviewSize preview;
    PreviewSize resampled;  // what ResampleTo makes of it
  } cases[] = {{4000, 3000, {400, 300}, {400, 300}}, {3000, 4000, {300, 400}, {300, 400}},
               {401, 401, {400, 400}, {400, 400}},   {1000, 3, {400, 1}, {400, 1}},
               {2000, 4, {400, 0}, {400, 4}},        {10000, 3, {400, 0}, {400, 3}},
               {3, 10000, {0, 400}, {3, 400}},       {200, 100, {400, 200}, {400, 200}}};
  for (const Case& c : cases) {
    EXPECT_EQ(OptimizePreviewSize(c.w, c.h), c.preview) << c.w << "x" << c.h;
    BitmapView view;
    test::MakeGray(view.Picture(), c.w, c.h, [](int x, int y) { return static_cast<uint8_t>(x + y); });
    Processor proc(view);
    Bitmap preview;
    ResampleTo(proc, preview, c.preview.width, c.preview.height, ResampleFilter::Lanczos3, false);
    EXPECT_EQ((PreviewSize{preview.Width(), preview.Height()}), c.resampled) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace mondoray
