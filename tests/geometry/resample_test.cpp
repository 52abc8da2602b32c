#include "geometry/resample.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/image_proc.h"
#include "test_support.h"

namespace mondoray {
namespace {

TIEBitmap Noise(int width, int height, unsigned seed = 1) {
  std::mt19937 random(seed);
  TIEBitmap image;
  test::MakeRGB(image, width, height, [&](int, int) { return TRGB{uint8_t(random()), uint8_t(random()), uint8_t(random())}; });
  return image;
}

TEST(ResampleSize, Rule) {
  struct Case {
    int sw, sh, w, h;
    bool keep;
    std::optional<std::pair<int, int>> expected;
  };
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
  EXPECT_THROW(ResampleTargetSize(1, 100000, -1, 2000000000, false), Error);
}

struct Recorder {
  std::vector<int> progress;
  int finished = 0;
  void Attach(TImageProc& proc) {
    proc.OnProgress = [this](TImageProc&, int p) { progress.push_back(p); };
    proc.OnFinishWork = [this](TImageProc&) { ++finished; };
  }
};

TEST(Resample, ReplacesTheImageAndFinishesTwice) {
  BitmapView view;
  view.IEBitmap() = Noise(40, 30);
  view.SelectRect(1, 1, 5, 5);
  TImageProc proc(view);
  Recorder recorder;
  recorder.Attach(proc);
  Resample(proc, 20, 10, rfLanczos3, false);
  EXPECT_EQ(view.IEBitmap().Width(), 20);
  EXPECT_EQ(view.IEBitmap().Height(), 10);
  EXPECT_EQ(recorder.finished, 2);
  EXPECT_FALSE(view.HasSelection());  // the view was updated at its new size
  EXPECT_EQ(recorder.progress.back(), 100);
  EXPECT_FALSE(proc.CanUndo());  // the processor's automatic undo is off
}

TEST(Resample, SameSizeOrBothNegativeDoNothing) {
  TIEBitmap image = Noise(8, 6);
  TIEBitmap before;
  before.Assign(image);
  TImageProc proc(image);
  proc.AutoUndo = true;
  Recorder recorder;
  recorder.Attach(proc);
  Resample(proc, 8, 6, rfTriangle, false);
  Resample(proc, -3, -1, rfTriangle, false);
  EXPECT_TRUE(test::SamePixels(image, before));
  EXPECT_EQ(recorder.finished, 0);
  EXPECT_FALSE(proc.CanUndo());

  // With automatic undo on, a real change saves the image under its caption.
  Resample(proc, 4, 3, rfTriangle, false);
  ASSERT_TRUE(proc.CanUndo());
  EXPECT_EQ(proc.UndoCaption(0), "Resample 4, 3");
}

TEST(ResampleTo, CopiesAtTheSameSizeAndLeavesTheImage) {
  TIEBitmap image = Noise(8, 6);
  image.AlphaChannel().GetScanLine(2)[3] = 9;
  TImageProc proc(image);
  Recorder recorder;
  recorder.Attach(proc);
  TIEBitmap target = Noise(3, 3);
  target.AlphaChannel();
  ResampleTo(proc, target, 0, 0, rfLanczos3, false);
  EXPECT_TRUE(test::SamePixels(target, image));
  EXPECT_EQ(recorder.finished, 1);

  TIEBitmap empty;
  TImageProc emptyProc(empty);
  ResampleTo(emptyProc, target, 5, 5, rfLanczos3, false);
  EXPECT_TRUE(test::SamePixels(target, image));  // untouched
}

TEST(ResampleDispatch, FormatsOfTheResult) {
  struct Case {
    const char* what;
    TIEPixelFormat source;
    TResampleFilter filter;
    TIEPixelFormat expected;
  };
  const Case cases[] = {
      {"palette with a kernel", ie8p, rfLanczos3, ie24RGB},
      {"16-bit grey with a kernel", ie16g, rfLanczos3, ie16g},
      {"16-bit grey, fast", ie16g, rfFastLinear, ie16g},
      {"48-bit with a kernel", ie48RGB, rfMitchell, ie24RGB},
      {"48-bit, area", ie48RGB, rfBicubic, ie48RGB},
      {"1-bit with a kernel", ie1g, rfTriangle, ie24RGB},
      {"1-bit, nearest", ie1g, rfNone, ie1g},
      {"32-bit RGB, fast", ie32RGB, rfFastLinear, ie24RGB},
      {"grey, area", ie8g, rfBilinear, ie8g},
      {"palette, area falls back", ie8p, rfBilinear, ie24RGB},
  };
  for (const Case& c : cases) {
    TIEBitmap image = Noise(9, 7);
    if (c.source == ie8p || c.source == ie1g) {
      image.Allocate(9, 7, c.source);
      for (int i = 0; i < 256; ++i) image.SetPalette(i, TRGB{uint8_t(i), uint8_t(255 - i), 40});
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
          if (c.source == ie8p)
            image.GetScanLine(y)[x] = static_cast<uint8_t>(x * 25 + y);
          else
            SetBit(image.GetScanLine(y), x, (x + y) % 3 == 0);
    } else {
      image.SetPixelFormat(c.source);
    }
    TIEBitmap target;
    TImageProc proc(image);
    ResampleTo(proc, target, 5, 12, c.filter, false);
    EXPECT_EQ(target.PixelFormat(), c.expected) << c.what;
    EXPECT_EQ(target.Width(), 5) << c.what;
    EXPECT_EQ(target.Height(), 12) << c.what;
  }
}

TEST(ResampleDispatch, UnservableAreaFilterUsesTheDefaultFilter) {
  TIEBitmap palette;
  palette.Allocate(9, 7, ie8p);
  for (int i = 0; i < 256; ++i) palette.SetPalette(i, TRGB{uint8_t(i), uint8_t(i / 2), 7});
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) palette.GetScanLine(y)[x] = static_cast<uint8_t>(x * 25 + y * 3);
  TIEBitmap rgb;
  rgb.Assign(palette);
  rgb.SetPixelFormat(ie24RGB);

  auto resampled = [](const TIEBitmap& source, TResampleFilter f) {
    TIEBitmap target;
    target.Allocate(4, 13, source.PixelFormat());
    ResampleBitmap(source, target, f);
    return target;
  };
  EXPECT_TRUE(test::SamePixels(resampled(palette, rfBilinear), resampled(rgb, rfFastLinear)));
  const TResampleFilter saved = IEGlobalSettings().DefaultResampleFilter;
  IEGlobalSettings().DefaultResampleFilter = rfTriangle;
  const TIEBitmap fallback = resampled(palette, rfBicubic);
  IEGlobalSettings().DefaultResampleFilter = saved;
  EXPECT_TRUE(test::SamePixels(fallback, resampled(rgb, rfTriangle)));
}

TEST(ResampleDispatch, AlphaIsResampledWithTheSameFilter) {
  for (TResampleFilter f : {rfNone, rfLanczos3, rfFastLinear, rfBilinear}) {
    TIEBitmap image = Noise(12, 9, 5);
    TIEBitmap& alpha = image.AlphaChannel();
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) alpha.GetScanLine(y)[x] = static_cast<uint8_t>(x * 20);
    alpha.SetFull(false);
    TIEBitmap alone;
    alone.Assign(alpha);

    TIEBitmap target;
    TImageProc proc(image);
    ResampleTo(proc, target, 7, 20, f, false);
    ASSERT_TRUE(target.HasAlphaChannel()) << f;
    const TIEBitmap& targetAlpha = *target.AlphaChannelIfAny();
    EXPECT_EQ(targetAlpha.Width(), 7);
    EXPECT_EQ(targetAlpha.Height(), 20);
    EXPECT_FALSE(targetAlpha.Full());

    TIEBitmap expected;
    expected.Allocate(7, 20, ie8g);
    ResampleBitmap(alone, expected, f);
    EXPECT_TRUE(test::SamePixels(targetAlpha, expected)) << f;
  }
}

TEST(ResampleFilterNames, DialogNamesAndIndices) {
  EXPECT_EQ(ResampleFilterFromName("lanczos3"), rfLanczos3);
  EXPECT_EQ(ResampleFilterFromName("BICUBIC"), rfBicubic);
  EXPECT_EQ(ResampleFilterFromName("0"), rfNone);
  EXPECT_EQ(ResampleFilterFromName("11"), rfBicubic);
  EXPECT_EQ(ResampleFilterFromName("12"), std::nullopt);
  EXPECT_EQ(ResampleFilterFromName("ProjectBW"), std::nullopt);
  for (int i = 0; i < kDialogResampleFilterCount; ++i)
    EXPECT_EQ(ResampleFilterFromName(ResampleFilterName(static_cast<TResampleFilter>(i))), static_cast<TResampleFilter>(i));
}

}  // namespace
}  // namespace mondoray
