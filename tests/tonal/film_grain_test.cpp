// Film grain: the same bytes whatever the threads and the rectangles it is rendered in, the same
// size relative to the short side at 12 and 24 megapixels, a pattern that follows the picture's
// pixels and the seed, greys kept grey, the bias and the strength as documented, and strength 0
// touching no byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/image_view.h"
#include "engine/parallel_rows.h"
#include "engine/processor.h"
#include "test_support.h"
#include "tonal/film_grain.h"
#include "tonal/grey_by_luminance.h"

namespace mondoray {
namespace {

using test::MakeGray;
using test::MakeRGB;

Rgb Colour(int r, int g, int b) { return {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)}; }

// A picture with some of everything: smooth tones, black and white, a few colour pixels.
void MakePhoto(Bitmap& image, int width, int height) {
  MakeRGB(image, width, height, [width](int x, int y) {
    if ((x * 7 + y * 3) % 97 == 0) return Colour(200, 40 + y % 100, 30);
    const int v = x < 8 ? 0 : x > width - 9 ? 255 : (x + 2 * y) % 256;
    return Colour(v, v, v);
  });
}

Bitmap Grained(const Bitmap& picture, const FilmGrainSettings& grain) {
  Bitmap image = test::Copy(picture);
  Processor proc(image);
  FilmGrain(proc, grain);
  return image;
}

TEST(FilmGrainTest, TheSameBytesWhateverTheThreadsAndTheRectangles) {
  Bitmap photo;
  MakePhoto(photo, 1037, 611);  // widths and heights that no band, tile or vector divides
  FilmGrainSettings grain;
  grain.size = 2.5;
  grain.strength = 70;
  const Bitmap once = Grained(photo, grain);
  EXPECT_FALSE(test::SamePixels(once, photo));
  for (int threads : {1, 2, 5}) {
    ScopedWorkerThreads limit(threads);
    EXPECT_TRUE(test::SamePixels(Grained(photo, grain), once)) << threads << " threads";
  }
  // Rendered in rectangles of odd sizes at odd places, as a view would ask for them.
  const GrainRenderer renderer(grain, photo.Width(), photo.Height(), PictureFingerprint(photo));
  for (int step : {7, 64, 301}) {
    Bitmap pieces = test::Copy(photo);
    for (int y = 0; y < photo.Height(); y += step)
      for (int x = 0; x < photo.Width(); x += step + 3)
        renderer.Render(photo, pieces, x, y, std::min(photo.Width(), x + step + 3), std::min(photo.Height(), y + step));
    EXPECT_TRUE(test::SamePixels(pieces, once)) << "pieces of " << step;
  }
  // A selection gets the whole picture's grain where it lies.
  BitmapView view;
  view.Picture().Assign(photo);
  view.SelectRect(101, 33, 700, 400);
  Processor proc(view);
  FilmGrain(proc, grain);
  for (int y = 0; y < photo.Height(); y += 3)
    for (int x = 0; x < photo.Width(); x += 3) {
      const bool inside = x >= 101 && x <= 700 && y >= 33 && y <= 400;
      ASSERT_EQ(view.Picture().RGBRow(y)[x], (inside ? once : photo).RGBRow(y)[x]) << x << "," << y;
    }
}

// The lag at which the grain's autocorrelation along x (or y) falls to one half, in pixels, on a
// strip of a flat mid grey of width x height.
double HalfWidth(int width, int height, bool alongY) {
  FilmGrainSettings grain;
  grain.size = 3;
  grain.strength = 100;
  grain.bias = 0;
  Bitmap flat, out;
  MakeGray(flat, width, height, [](int, int) { return uint8_t{128}; });
  out.Assign(flat);
  const GrainRenderer renderer(grain, width, height, 0x5EED);
  const int across = 96;  // rows (or columns) of the strip
  if (alongY)
    renderer.Render(flat, out, 0, 0, across, height);
  else
    renderer.Render(flat, out, 0, height / 2, width, height / 2 + across);
  const int length = alongY ? height : width;
  auto value = [&](int i, int along) {
    return alongY ? out.GetScanLine(along)[i] - 128.0 : out.GetScanLine(height / 2 + i)[along] - 128.0;
  };
  std::vector<double> correlation(64, 0.0);
  for (int lag = 0; lag < 64; ++lag)
    for (int i = 0; i < across; ++i)
      for (int along = 0; along + lag < length; ++along) correlation[static_cast<size_t>(lag)] += value(i, along) * value(i, along + lag);
  for (int lag = 1; lag < 64; ++lag) {
    const double now = correlation[static_cast<size_t>(lag)] / correlation[0];
    const double before = correlation[static_cast<size_t>(lag) - 1] / correlation[0];
    if (now <= 0.5) return lag - 1 + (before - 0.5) / (before - now);
  }
  ADD_FAILURE() << "no half width below 64 pixels";
  return 0;
}

TEST(FilmGrainTest, TheGrainIsTheSameShareOfTheShortSideAt12And24Megapixels) {
  for (bool alongY : {false, true}) {
    const double twelve = HalfWidth(4243, 2828, alongY) / 2828, twentyFour = HalfWidth(6000, 4000, alongY) / 4000;
    EXPECT_NEAR(twelve / twentyFour, 1.0, 0.05) << (alongY ? "along y: " : "along x: ") << twelve << " " << twentyFour;
  }
  // Where that share is below a pixel, the grains stay a pixel wide.
  Bitmap small;
  MakePhoto(small, 300, 200);
  FilmGrainSettings finest, finer;
  finest.size = kMinGrainSize;
  finer.size = 2 * kMinGrainSize;
  EXPECT_TRUE(test::SamePixels(Grained(small, finest), Grained(small, finer)));
}

TEST(FilmGrainTest, ThePatternFollowsThePixelsAndTheSeed) {
  Bitmap photo, other;
  MakePhoto(photo, 300, 200);
  other.Assign(photo);
  other.RGBRow(150)[250] = Colour(9, 9, 9);  // one pixel apart
  const FilmGrainSettings grain;
  FilmGrainSettings seeded = grain;
  seeded.seed = 1;
  const Bitmap base = Grained(photo, grain);
  EXPECT_TRUE(test::SamePixels(Grained(photo, grain), base));
  // Apart from that pixel, another photo and another seed get another grain nearly everywhere.
  for (const Bitmap& changed : {Grained(other, grain), Grained(photo, seeded)}) {
    int same = 0;
    for (int y = 0; y < photo.Height(); ++y)
      for (int x = 0; x < photo.Width(); ++x) same += changed.RGBRow(y)[x] == base.RGBRow(y)[x];
    EXPECT_LT(same, photo.Width() * photo.Height() / 3);
  }
  EXPECT_NE(PictureFingerprint(photo), PictureFingerprint(other));
}

TEST(FilmGrainTest, GreysStayGreyAndColoursGetTheGrainOfTheirGrey) {
  Bitmap photo, greyPhoto;
  MakePhoto(photo, 400, 300);
  MakeGray(greyPhoto, 400, 300, [&](int x, int y) { return LuminanceGrey(photo.RGBRow(y)[x]); });
  FilmGrainSettings grain;
  grain.strength = 100;
  // One grain on both: the same picture in three channels and in one.
  const GrainRenderer renderer(grain, 400, 300, 42);
  Bitmap grained = test::Copy(photo), greyGrained = test::Copy(greyPhoto);
  renderer.Render(photo, grained, 0, 0, 400, 300);
  renderer.Render(greyPhoto, greyGrained, 0, 0, 400, 300);
  for (int y = 0; y < photo.Height(); ++y)
    for (int x = 0; x < photo.Width(); ++x) {
      const Rgb before = photo.RGBRow(y)[x], after = grained.RGBRow(y)[x];
      const int delta = greyGrained.GetScanLine(y)[x] - greyPhoto.GetScanLine(y)[x];
      if (before.r == before.g && before.g == before.b) {
        ASSERT_EQ(after, Colour(after.g, after.g, after.g)) << x << "," << y;
        ASSERT_EQ(after.g, greyGrained.GetScanLine(y)[x]) << x << "," << y;
      } else {
        ASSERT_EQ(after.r, std::clamp(before.r + delta, 0, 255)) << x << "," << y;
        ASSERT_EQ(after.b, std::clamp(before.b + delta, 0, 255)) << x << "," << y;
      }
    }
}

TEST(FilmGrainTest, StrengthAndBiasAsDocumented) {
  // The standard deviation in levels of the grain added to flat greys.
  auto deviation = [](int level, int strength, int bias) {
    Bitmap flat;
    MakeGray(flat, 900, 600, [&](int, int) { return static_cast<uint8_t>(level); });
    FilmGrainSettings grain;
    grain.strength = strength;
    grain.bias = bias;
    const Bitmap out = Grained(flat, grain);
    double sum = 0, squares = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 900; ++x) {
        const double d = out.GetScanLine(y)[x] - level;
        sum += d, squares += d * d;
      }
    const double n = 900.0 * 600;
    return std::sqrt(squares / n - (sum / n) * (sum / n));
  };
  EXPECT_NEAR(deviation(128, 100, 0), kFullGrainLevels, 0.1 * kFullGrainLevels);
  EXPECT_NEAR(deviation(128, 50, 70), kFullGrainLevels / 2, 0.05 * kFullGrainLevels);  // no bias at the middle
  EXPECT_NEAR(deviation(64, 100, 100) / deviation(128, 100, 100), 0.75, 0.05);          // 1 - (2 x 64/255 - 1)^2
  EXPECT_EQ(deviation(0, 100, 100), 0);
  EXPECT_EQ(deviation(255, 100, 100), 0);
  EXPECT_GT(deviation(255, 100, 0), 1);

  Bitmap photo;
  MakePhoto(photo, 50, 40);
  FilmGrainSettings none;
  none.strength = 0;
  EXPECT_TRUE(test::SamePixels(Grained(photo, none), photo));
}

}  // namespace
}  // namespace mondoray
