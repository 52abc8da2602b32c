#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/available_memory.h"
#include "engine/errors.h"
#include "engine/processor.h"
#include "engine/large_buffer.h"
#include "engine/parallel_rows.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

Rgb Grey(int v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)}; }

TEST(DepthCorrectionTest, BlackStaysBlackAndWhiteStaysWhite) {
  for (int v : {0, 255}) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{23, 17}}) {
      Bitmap image;
      MakeRGB(image, w, h, [&](int, int) { return Grey(v); });
      Processor proc(image);
      DepthCorrection(proc, 0.35, 85);
      ASSERT_EQ(image.Width(), w);
      ASSERT_EQ(image.Height(), h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(image.RGBRow(y)[x], Grey(v)) << v << " at " << x << "," << y;
    }
  }
}

TEST(DepthCorrectionTest, GreyStaysGreyAndColourKeepsItsHue) {
  Bitmap image;
  MakeRGB(image, 40, 30, [](int x, int y) { return y < 15 ? Grey(x * 6 + y) : Rgb{40, 90, static_cast<uint8_t>(150 + x)}; });
  Processor proc(image);
  DepthCorrection(proc, 0.35, 85);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const Rgb p = image.RGBRow(y)[x];
      if (y < 15) {
        ASSERT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
      } else {
        ASSERT_TRUE(p.r >= p.g && p.g >= p.b) << x << "," << y;
      }
    }
}

TEST(DepthCorrectionTest, ProgressClimbsByAtMostEightPerStageTo88) {
  Bitmap image;
  MakeRGB(image, 12, 5, [](int x, int y) { return Grey(x * 20 + y); });
  Processor proc(image);
  std::vector<int> reports;
  proc.onProgress = [&](Processor&, int p) { reports.push_back(p); };
  DepthCorrection(proc, 0.35, 80);
  // eleven stages of one report per padded row (13), then the finish
  ASSERT_EQ(reports.size(), 11u * 13 + 1);
  EXPECT_EQ(reports[0], 0);
  for (size_t i = 1; i + 1 < reports.size(); ++i) EXPECT_GE(reports[i], reports[i - 1]) << i;
  EXPECT_EQ(reports[12], 8);    // end of the luma stage
  EXPECT_EQ(reports[13], 8);    // start of the row pass
  EXPECT_EQ(reports[130], 80);  // start of the saturation stage
  EXPECT_EQ(reports[142], 88);
  EXPECT_EQ(reports.back(), 100);
}

// Both stages run in blocks of 64 rows, the first stage's result kept whole, or for the top 7/16
// of the blocks and made again below where memory is short, or over two planes when more pictures
// follow; neither the route nor the threads may change a pixel. The sizes give two threads over
// nine blocks, a padded height one row past a whole block (whose last row joins the block before
// it), and a single block.
TEST(DepthCorrectionTest, NeitherThreadsNorTheRouteChangeTheResult) {
  struct Run {
    int threads;
    bool repeated;
    bool memoryShort;
  };
  for (const auto& [width, height] : {std::pair{1000, 540}, std::pair{48, 121}, std::pair{30, 50}}) {
    Bitmap reference;
    MakeRGB(reference, width, height, [](int x, int y) {
      return Rgb{static_cast<uint8_t>(x * y % 251), static_cast<uint8_t>((x + 3 * y) % 256), static_cast<uint8_t>(x ^ y)};
    });
    Bitmap original;
    original.Assign(reference);
    {
      ScopedWorkerThreads limit(1);
      ScopedMemoryLimit none(0);
      Processor proc(reference);
      DepthCorrection(proc, 0.35, 85);
    }
    for (const Run run : {Run{4, false, true}, Run{1, false, false}, Run{4, false, false}, Run{1, true, false},
                          Run{4, true, false}}) {
      Bitmap image;
      image.Assign(original);
      ScopedWorkerThreads limit(run.threads);
      ScopedRepeatedWork more(run.repeated);
      std::optional<ScopedMemoryLimit> memory;
      if (run.memoryShort) memory.emplace(0);
      Processor proc(image);
      DepthCorrection(proc, 0.35, 85);
      EXPECT_TRUE(test::SamePixels(reference, image))
          << width << "x" << height << ", " << run.threads << " threads, repeated " << run.repeated << ", memory short "
          << run.memoryShort;
    }
  }
}

TEST(DepthCorrectionTest, TheAlphaChannelDoesNotSurviveAndGammaMustBePositive) {
  Bitmap image;
  MakeRGB(image, 4, 4, [](int x, int) { return Grey(x * 60); });
  image.AlphaChannel();
  Processor proc(image);
  DepthCorrection(proc, 1, 100);
  EXPECT_FALSE(image.HasAlphaChannel());
  EXPECT_THROW(DepthCorrection(proc, 0, 100), Error);
}

}  // namespace
}  // namespace mondoray
