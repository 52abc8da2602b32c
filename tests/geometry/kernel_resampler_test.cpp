#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "engine/processor.h"
#include "geometry/resample.h"
#include "test_support.h"

namespace mondoray {
namespace {

std::vector<int> GrayRow(const Bitmap& bitmap, int y = 0) {
  std::vector<int> values;
  for (int x = 0; x < bitmap.Width(); ++x) values.push_back(bitmap.GetScanLine(y)[x]);
  return values;
}

// One row, so the vertical pass keeps every value and the row shows the horizontal weights.
Bitmap Row(const std::vector<int>& values) {
  Bitmap row;
  test::MakeGray(row, static_cast<int>(values.size()), 1, [&](int x, int) { return static_cast<uint8_t>(values[x]); });
  return row;
}

Bitmap Resampled(const Bitmap& source, int width, int height, ResampleFilter filter, int workers = 0) {
  Bitmap target;
  target.Allocate(width, height, source.Format());
  ResampleBitmap(source, target, filter, {}, workers);
  return target;
}

TEST(KernelResampler, WeightedSumsTruncate) {
  // Triangle 5 -> 3: (128 * 10 + 128 * 50) / 256, (64 * 50 + 128 * 90 + 64 * 130) / 256, ...
  EXPECT_EQ(GrayRow(Resampled(Row({10, 50, 90, 130, 170}), 3, 1, ResampleFilter::Triangle)), (std::vector<int>{30, 90, 160}));
  // Hermite 2 -> 5: column 1 is (216 * 0 + 40 * 100) / 256 = 15.6, truncated to 15.
  EXPECT_EQ(GrayRow(Resampled(Row({0, 100}), 5, 1, ResampleFilter::Hermite)), (std::vector<int>{0, 15, 50, 84, 100}));
}

TEST(KernelResampler, EnlargingSamplesTheCornersExactly) {
  Bitmap source;
  test::MakeRGB(source, 4, 3, [](int x, int y) { return Rgb{uint8_t(x * 60 + 7), uint8_t(y * 90 + 3), uint8_t(x * y * 20)}; });
  for (ResampleFilter f : {ResampleFilter::Triangle, ResampleFilter::Hermite, ResampleFilter::Lanczos3, ResampleFilter::Linear}) {  // the interpolating kernels
    const Bitmap target = Resampled(source, 11, 7, f);
    EXPECT_EQ(target.RGBRow(0)[0], source.RGBRow(0)[0]) << EnumIndex(f);
    EXPECT_EQ(target.RGBRow(6)[10], source.RGBRow(2)[3]) << EnumIndex(f);
  }
}

TEST(KernelResampler, OvershootIsClamped) {
  // A hard edge enlarged 16 -> 31: column 13 sits at 6.5, where the negative lobe reaches the
  // bright side (sum below 0), and column 17 at 8.5 mirrors it (sum above 255 * weights).
  std::vector<int> edge(16, 0);
  for (int x = 8; x < 16; ++x) edge[x] = 255;
  for (ResampleFilter f : {ResampleFilter::Lanczos3, ResampleFilter::Mitchell}) {
    const std::vector<int> row = GrayRow(Resampled(Row(edge), 31, 1, f));
    EXPECT_EQ(row[13], 0) << EnumIndex(f);
    EXPECT_EQ(row[17], 255) << EnumIndex(f);
  }
}

TEST(KernelResampler, SizeOneAxesAndOnePixelSources) {
  Bitmap source;
  test::MakeRGB(source, 5, 4, [](int x, int y) { return Rgb{uint8_t(40 * x), uint8_t(50 * y), 200}; });
  // A target width of 1 is not corner-aligned: the one column is centred on source column 0
  // with the kernel stretched by 5 and mirrored about it, weights 51, 41, 31, 20, 10 (sum 255).
  const Bitmap column = Resampled(source, 1, 4, ResampleFilter::Triangle);
  ASSERT_EQ(column.Width(), 1);
  EXPECT_EQ(column.RGBRow(2)[0].b, 2 * (41 * 40 + 31 * 80 + 20 * 120 + 10 * 160) / 255);

  Bitmap one;
  test::MakeRGB(one, 1, 1, [](int, int) { return Rgb{1, 2, 3}; });
  for (ResampleFilter f : {ResampleFilter::Lanczos3, ResampleFilter::FastLinear, ResampleFilter::Bicubic, ResampleFilter::None}) {
    const Bitmap filled = Resampled(one, 3, 2, f);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(filled.RGBRow(y)[x], (Rgb{1, 2, 3})) << EnumIndex(f);
  }
}

TEST(KernelResampler, ResultDoesNotDependOnTheWorkerCount) {
  std::mt19937 random(7);
  Bitmap source;
  test::MakeRGB(source, 61, 47, [&](int, int) {
    return Rgb{uint8_t(random()), uint8_t(random()), uint8_t(random())};
  });
  struct Size {
    int width, height;
  };
  for (Size size : {Size{29, 83}, Size{130, 20}, Size{61, 5}}) {
    for (ResampleFilter f : {ResampleFilter::Lanczos3, ResampleFilter::Bell}) {
      const Bitmap one = Resampled(source, size.width, size.height, f, 1);
      for (int workers : {2, 3, 50})
        EXPECT_TRUE(test::SamePixels(one, Resampled(source, size.width, size.height, f, workers)))
            << size.width << "x" << size.height << " filter " << EnumIndex(f) << " workers " << workers;
    }
  }
}

// A colour image resamples as its three channels do alone, whichever way its sums are formed: the
// filters with negative lobes, reductions by far and by little (a thumbnail among them), an
// enlargement, and source pixels mirrored at both edges.
TEST(KernelResampler, ColoursResampleAsTheirChannelsAlone) {
  std::mt19937 random(11);
  Bitmap source;
  test::MakeRGB(source, 1203, 9, [&](int, int) { return Rgb{uint8_t(random()), uint8_t(random()), uint8_t(random())}; });
  Bitmap channels[3];
  for (int c = 0; c < 3; ++c)
    test::MakeGray(channels[c], source.Width(), source.Height(), [&](int x, int y) {
      const Rgb p = source.RGBRow(y)[x];
      return c == 0 ? p.b : c == 1 ? p.g : p.r;
    });
  for (const int width : {32, 160, 1100, 1500})
    for (const ResampleFilter f : {ResampleFilter::Triangle, ResampleFilter::Lanczos3, ResampleFilter::Mitchell, ResampleFilter::BSpline}) {
      const Bitmap colour = Resampled(source, width, 4, f, 1);
      for (int c = 0; c < 3; ++c) {
        const Bitmap alone = Resampled(channels[c], width, 4, f, 1);
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < width; ++x) {
            const Rgb p = colour.RGBRow(y)[x];
            ASSERT_EQ(c == 0 ? p.b : c == 1 ? p.g : p.r, alone.GetScanLine(y)[x])
                << "width " << width << " filter " << EnumIndex(f) << " channel " << c << " at " << x << "," << y;
          }
      }
    }
}

// Grey rows are summed in one channel: the same pixels as each channel alone, also beside rows
// where only the last pixel has colour.
TEST(KernelResampler, GreyRowsResampleAsTheirChannelsAlone) {
  std::mt19937 random(12);
  Bitmap source;
  test::MakeRGB(source, 1203, 9, [&](int x, int y) {
    const auto v = static_cast<uint8_t>(random());
    return y % 2 == 1 && x == 1202 ? Rgb{v, uint8_t(v + 1), v} : Rgb{v, v, v};
  });
  Bitmap green;
  test::MakeGray(green, source.Width(), source.Height(), [&](int x, int y) { return source.RGBRow(y)[x].g; });
  for (const int width : {32, 160, 1500})
    for (const ResampleFilter f : {ResampleFilter::Triangle, ResampleFilter::Lanczos3}) {
      const Bitmap colour = Resampled(source, width, 9, f, 1), alone = Resampled(green, width, 9, f, 1);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(colour.RGBRow(y)[x].g, alone.GetScanLine(y)[x]) << "width " << width << " filter " << EnumIndex(f) << " at " << x << "," << y;
    }
}

TEST(KernelResampler, CallingThreadAloneReportsProgress) {
  Bitmap image;
  test::MakeRGB(image, 6, 4, [](int x, int y) { return Rgb{uint8_t(x), uint8_t(y), 0}; });
  // Rows: 4 source rows in the horizontal pass, 2 target rows in the vertical one, over 6.5;
  // the horizontal pass is estimated from the first band's row r as r * workers + 1.
  const std::vector<std::pair<int, std::vector<int>>> cases = {
      {1, {15, 30, 46, 61, 76, 92}},
      {2, {15, 46, 76, 92}},
      {3, {15, 76, 92}},
  };
  for (const auto& [workers, expected] : cases) {
    std::vector<int> reports;
    std::vector<std::thread::id> threads;
    Bitmap target;
    target.Allocate(9, 2, PixelFormat::Rgb24);
    ResampleBitmap(image, target, ResampleFilter::Lanczos3, [&](int percent) {
      reports.push_back(percent);
      threads.push_back(std::this_thread::get_id());
    }, workers);
    EXPECT_EQ(reports, expected) << workers << " workers";
    for (std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace mondoray
