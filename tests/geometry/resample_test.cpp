/*
 * Exercises the resample entry points: the size rules of ResampleTargetSize, Resample replacing a
 * Processor's image, ResampleTo writing into a separate bitmap, the result format chosen for each
 * source format and filter, alpha handling, and the filter name table. Noise builds RGB images
 * from a seeded std::mt19937, so each seed gives the same pixels on every run. Recorder attaches
 * to a Processor and collects its progress values and finish callbacks.
 */
#include "geometry/resample.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/processor.h"
#include "test_support.h"

namespace mondoray {
namespace {

Bitmap Noise(int width, int height, unsigned seed = 1) {
  std::mt19937 random(seed);
  Bitmap image;
  test::MakeRGB(image, width, height, [&](int, int) { return Rgb{uint8_t(random()), uint8_t(random()), uint8_t(random())}; });
  return image;
}

TEST(ResampleSize, Rule) {
  struct Case {
    int sw, sh, w, h;
    bool keep;
    std::optional<std::pair<int, int>> expected;
  };
  // Worked values: 3000 * 160 / 4000 = 120, and 4000 * 160 / 3000 = 213.3, truncated to 213. When
  // fitting, 200 * 100 / 300 = 66.7 gives 66. A height of 100 from 300 x 200 gives width 300 * 100
  // / 200 = 150.
  const Case cases[] = {
      {4000, 3000, 160, -1, false, {{160, 120}}},
      {3000, 4000, 160, -1, false, {{160, 213}}},
      {100, 50, 160, -1, false, {{160, 80}}},
      {10000, 40, 160, -1, false, {{160, 1}}},    // 0 from the division becomes 1
      {2000, 4, 400, 0, false, {{400, 4}}},       // 0: the source's own height
      {300, 200, -1, 100, false, {{150, 100}}},   // proportional width from the requested height
      {300, 200, -5, 7, false, {{5, 7}}},         // other negatives: their absolute value
      {300, 200, -1, -1, false, std::nullopt},    // both negative: no effect
      {300, 200, 100, 100, true, {{100, 66}}},    // fitted inside, proportions kept
      {300, 200, 100, 0, true, {{100, 200}}},     // a size below 1 switches the fit off
  };
  for (const Case& c : cases) {
    const std::optional<TargetSize> size = ResampleTargetSize(c.sw, c.sh, c.w, c.h, c.keep);
    ASSERT_EQ(size.has_value(), c.expected.has_value()) << c.sw << "x" << c.sh << " -> " << c.w << "," << c.h;
    if (size) {
      EXPECT_EQ(std::make_pair(size->width, size->height), *c.expected) << c.w << "," << c.h;
    }
  }
  EXPECT_THROW(ResampleTargetSize(10, 10, 100000, 100000, false), Error);
  // Here the proportional width is 1 * 2000000000 / 100000 = 20000 against a height of two
  // billion, and this must raise Error as well.
  EXPECT_THROW(ResampleTargetSize(1, 100000, -1, 2000000000, false), Error);
}

// Attach overwrites the Processor's onProgress and onFinishWork. The lambdas capture this, so a
// Recorder must stay alive as long as the Processor may still call them.
struct Recorder {
  std::vector<int> progress;
  int finished = 0;
  void Attach(Processor& proc) {
    proc.onProgress = [this](Processor&, int p) { progress.push_back(p); };
    proc.onFinishWork = [this](Processor&) { ++finished; };
  }
};

TEST(Resample, ReplacesTheImageAndFinishesTwice) {
  BitmapView view;
  view.Picture() = Noise(40, 30);
  view.SelectRect(1, 1, 5, 5);
  Processor proc(view);
  Recorder recorder;
  recorder.Attach(proc);
  Resample(proc, 20, 10, ResampleFilter::Lanczos3, false);
  EXPECT_EQ(view.Picture().Width(), 20);
  EXPECT_EQ(view.Picture().Height(), 10);
  // A single Resample call on a view is expected to fire onFinishWork twice.
  EXPECT_EQ(recorder.finished, 2);
  EXPECT_FALSE(view.HasSelection());  // the view was updated at its new size
  EXPECT_EQ(recorder.progress.back(), 100);
}

TEST(Resample, SameSizeOrBothNegativeDoNothing) {
  Bitmap image = Noise(8, 6);
  Bitmap before;
  before.Assign(image);
  Processor proc(image);
  UndoStore undo;
  proc.autoUndo = &undo;
  Recorder recorder;
  recorder.Attach(proc);
  // Neither call may save undo or report finishing: the first asks for the current 8 x 6 size, and
  // the second has both sizes negative.
  Resample(proc, 8, 6, ResampleFilter::Triangle, false);
  Resample(proc, -3, -1, ResampleFilter::Triangle, false);
  EXPECT_TRUE(test::SamePixels(image, before));
  EXPECT_EQ(recorder.finished, 0);
  EXPECT_FALSE(undo.CanUndo());

  // With automatic undo on, a real change saves the image under its caption.
  Resample(proc, 4, 3, ResampleFilter::Triangle, false);
  ASSERT_TRUE(undo.CanUndo());
  EXPECT_EQ(undo.Caption(0), "Resample 4, 3");
}

TEST(ResampleTo, CopiesAtTheSameSizeAndLeavesTheImage) {
  Bitmap image = Noise(8, 6);
  // A single alpha value of 9 gives the alpha plane content that the copy must reproduce.
  image.AlphaChannel().GetScanLine(2)[3] = 9;
  Processor proc(image);
  Recorder recorder;
  recorder.Attach(proc);
  Bitmap target = Noise(3, 3);
  target.AlphaChannel();
  // Sizes of 0 and 0 stand for the source's own size, so this is a plain copy into the 3 x 3
  // target, whose pixels must all be replaced by the source's.
  ResampleTo(proc, target, 0, 0, ResampleFilter::Lanczos3, false);
  EXPECT_TRUE(test::SamePixels(target, image));
  EXPECT_EQ(recorder.finished, 1);

  Bitmap empty;
  Processor emptyProc(empty);
  // An empty source makes ResampleTo leave the target as it was, even with a size requested.
  ResampleTo(emptyProc, target, 5, 5, ResampleFilter::Lanczos3, false);
  EXPECT_TRUE(test::SamePixels(target, image));  // untouched
}

TEST(ResampleDispatch, FormatsOfTheResult) {
  struct Case {
    const char* what;
    PixelFormat source;
    ResampleFilter filter;
    PixelFormat expected;
  };
  // Kernel filters turn palette, 1-bit and 48-bit sources into Rgb24 but keep Grey16. FastLinear
  // keeps Grey16 and gives Rgb24 from Rgb32. Bicubic keeps Rgb48 and Bilinear keeps Grey8, while
  // None keeps 1-bit. A palette with Bilinear still ends as Rgb24.
  const Case cases[] = {
      {"palette with a kernel", PixelFormat::Palette8, ResampleFilter::Lanczos3, PixelFormat::Rgb24},
      {"16-bit grey with a kernel", PixelFormat::Grey16, ResampleFilter::Lanczos3, PixelFormat::Grey16},
      {"16-bit grey, fast", PixelFormat::Grey16, ResampleFilter::FastLinear, PixelFormat::Grey16},
      {"48-bit with a kernel", PixelFormat::Rgb48, ResampleFilter::Mitchell, PixelFormat::Rgb24},
      {"48-bit, area", PixelFormat::Rgb48, ResampleFilter::Bicubic, PixelFormat::Rgb48},
      {"1-bit with a kernel", PixelFormat::Bilevel, ResampleFilter::Triangle, PixelFormat::Rgb24},
      {"1-bit, nearest", PixelFormat::Bilevel, ResampleFilter::None, PixelFormat::Bilevel},
      {"32-bit RGB, fast", PixelFormat::Rgb32, ResampleFilter::FastLinear, PixelFormat::Rgb24},
      {"grey, area", PixelFormat::Grey8, ResampleFilter::Bilinear, PixelFormat::Grey8},
      {"palette, area falls back", PixelFormat::Palette8, ResampleFilter::Bilinear, PixelFormat::Rgb24},
  };
  for (const Case& c : cases) {
    Bitmap image = Noise(9, 7);
    // Palette and 1-bit sources are drawn by hand: indices x * 25 + y reach at most 206, and bits
    // are set where (x + y) % 3 == 0.
    if (c.source == PixelFormat::Palette8 || c.source == PixelFormat::Bilevel) {
      image.Allocate(9, 7, c.source);
      for (int i = 0; i < 256; ++i) image.SetPalette(i, Rgb{uint8_t(i), uint8_t(255 - i), 40});
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
          if (c.source == PixelFormat::Palette8)
            image.GetScanLine(y)[x] = static_cast<uint8_t>(x * 25 + y);
          else
            SetBit(image.GetScanLine(y), x, (x + y) % 3 == 0);
    } else {
      image.SetPixelFormat(c.source);
    }
    Bitmap target;
    Processor proc(image);
    // Going from 9 x 7 to 5 x 12 shrinks the width and enlarges the height in one call.
    ResampleTo(proc, target, 5, 12, c.filter, false);
    EXPECT_EQ(target.Format(), c.expected) << c.what;
    EXPECT_EQ(target.Width(), 5) << c.what;
    EXPECT_EQ(target.Height(), 12) << c.what;
  }
}

TEST(ResampleDispatch, UnservableAreaFilterUsesTheDefaultFilter) {
  Bitmap palette;
  palette.Allocate(9, 7, PixelFormat::Palette8);
  for (int i = 0; i < 256; ++i) palette.SetPalette(i, Rgb{uint8_t(i), uint8_t(i / 2), 7});
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) palette.GetScanLine(y)[x] = static_cast<uint8_t>(x * 25 + y * 3);
  Bitmap rgb;
  rgb.Assign(palette);
  rgb.SetPixelFormat(PixelFormat::Rgb24);

  auto resampled = [](const Bitmap& source, ResampleFilter f) {
    Bitmap target;
    target.Allocate(4, 13, source.Format());
    ResampleBitmap(source, target, f);
    return target;
  };
  // On a palette image, Bilinear gives the same pixels as FastLinear on the same picture converted
  // to Rgb24.
  EXPECT_TRUE(test::SamePixels(resampled(palette, ResampleFilter::Bilinear), resampled(rgb, ResampleFilter::FastLinear)));
  const ResampleFilter saved = Settings().defaultResampleFilter;
  Settings().defaultResampleFilter = ResampleFilter::Triangle;
  const Bitmap fallback = resampled(palette, ResampleFilter::Bicubic);
  // The global default is restored right after the resample, so later tests see the value it had
  // before.
  Settings().defaultResampleFilter = saved;
  EXPECT_TRUE(test::SamePixels(fallback, resampled(rgb, ResampleFilter::Triangle)));
}

TEST(ResampleDispatch, AlphaIsResampledWithTheSameFilter) {
  for (ResampleFilter f : {ResampleFilter::None, ResampleFilter::Lanczos3, ResampleFilter::FastLinear, ResampleFilter::Bilinear}) {
    Bitmap image = Noise(12, 9, 5);
    Bitmap& alpha = image.AlphaChannel();
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) alpha.GetScanLine(y)[x] = static_cast<uint8_t>(x * 20);
    // Alpha columns step by 20, and the plane's Full flag is cleared; the target's alpha must keep
    // it cleared.
    alpha.SetFull(false);
    Bitmap alone;
    alone.Assign(alpha);

    Bitmap target;
    Processor proc(image);
    ResampleTo(proc, target, 7, 20, f, false);
    ASSERT_TRUE(target.HasAlphaChannel()) << EnumIndex(f);
    const Bitmap& targetAlpha = *target.AlphaChannelIfAny();
    EXPECT_EQ(targetAlpha.Width(), 7);
    EXPECT_EQ(targetAlpha.Height(), 20);
    EXPECT_FALSE(targetAlpha.Full());

    Bitmap expected;
    expected.Allocate(7, 20, PixelFormat::Grey8);
    // The reference is the alpha plane alone, resampled by the same filter into a Grey8 bitmap of
    // the target size.
    ResampleBitmap(alone, expected, f);
    EXPECT_TRUE(test::SamePixels(targetAlpha, expected)) << EnumIndex(f);
  }
}

TEST(ResampleFilterNames, DialogNamesAndIndices) {
  EXPECT_EQ(ResampleFilterFromName("lanczos3"), ResampleFilter::Lanczos3);
  EXPECT_EQ(ResampleFilterFromName("BICUBIC"), ResampleFilter::Bicubic);
  // Names match regardless of case, and decimal strings are taken as filter indices, where 11 is
  // Bicubic and 12 is refused. ProjectBW is refused as well.
  EXPECT_EQ(ResampleFilterFromName("0"), ResampleFilter::None);
  EXPECT_EQ(ResampleFilterFromName("11"), ResampleFilter::Bicubic);
  EXPECT_EQ(ResampleFilterFromName("12"), std::nullopt);
  EXPECT_EQ(ResampleFilterFromName("ProjectBW"), std::nullopt);
  // Each dialog filter's name must map back to the same filter.
  for (int i = 0; i < kDialogResampleFilterCount; ++i)
    EXPECT_EQ(ResampleFilterFromName(ResampleFilterName(static_cast<ResampleFilter>(i))), static_cast<ResampleFilter>(i));
}

}  // namespace
}  // namespace mondoray
