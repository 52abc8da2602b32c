/*
 * Tests GreyByLuminance, which turns each RGB pixel into a grey whose level re-encodes the
 * relative luminance of its decoded channels. Linear and ReferenceGrey write the sRGB transfer and
 * the 0.2126, 0.7152, 0.0722 weighting out in long double, one colour at a time, as the reference.
 * Convert runs the operation over a single row of colours. The tests check named colours and every
 * grey, every one of the 2^24 colours, images that are not RGB, progress past 100 and a selection
 * that limits the change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/processor.h"
#include "engine/numeric.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

// Decodes a byte to linear light: linear below 0.03928, otherwise ((x+0.055)/1.055)^2.4 through
// exp and log in long double; 255 gives 1.
double Linear(int v) {
  const long double x = static_cast<long double>(v) / 255;
  return x <= 0.03928L ? static_cast<double>(x / 12.92L) : static_cast<double>(std::exp(2.4L * std::log((x + 0.055L) / 1.055L)));
}

// The conversion written out directly, one colour at a time.
int ReferenceGrey(int r, int g, int b) {
  // The weighted sum is formed in long double and only then narrowed to double, as the operation
  // under test is expected to match.
  const double y = static_cast<double>(Linear(r) * 0.2126L + Linear(g) * 0.7152L + Linear(b) * 0.0722L);
  // Re-encodes: linear below 0.00304, otherwise 1.055·y^(1/2.4) − 0.055. For pure red, y 0.2126
  // gives about 0.4985, which scales to 127.1 and rounds to 127.
  const double e = y <= 0.00304L ? static_cast<double>(y * 12.92L)
                                 : static_cast<double>(std::exp(std::log(static_cast<long double>(y)) / 2.4L) * 1.055L - 0.055L);
  return ClampByte(Round(255 * static_cast<long double>(e)));
}

// Lays the colours out as one row, converts it and writes the results back into the same vector,
// index for index.
void Convert(std::vector<Rgb>& colours) {
  Bitmap image;
  MakeRGB(image, static_cast<int>(colours.size()), 1, [&](int x, int) { return colours[static_cast<size_t>(x)]; });
  Processor proc(image);
  GreyByLuminance(proc);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = image.RGBRow(0)[i];
}

TEST(GreyByLuminanceTest, PrimariesAndGreys) {
  struct Case {
    Rgb in;
    uint8_t grey;
  } cases[] = {
      {{0, 0, 255}, 127},     // red
      {{0, 255, 0}, 220},     // green
      {{255, 0, 0}, 76},      // blue
      {{0, 255, 255}, 247},   // yellow
      {{255, 255, 255}, 255}, // white
      {{0, 0, 0}, 0},
  };
  std::vector<Rgb> colours;
  for (const Case& c : cases) colours.push_back(c.in);
  // The 256 greys follow the named cases; each must map to its own level, which the check below
  // reads from green alone.
  for (int v = 0; v < 256; ++v) colours.push_back({static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)});
  Convert(colours);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(colours[i], (Rgb{cases[i].grey, cases[i].grey, cases[i].grey})) << i;
  for (int v = 0; v < 256; ++v) EXPECT_EQ(colours[std::size(cases) + v].g, v);
}

TEST(GreyByLuminanceTest, EveryColourMatchesTheDirectFormula) {
  // All 2^24 colours, one per pixel: x holds green and the low half of red, y blue and the high half.
  Bitmap image;
  // The 4096×4096 image holds every colour exactly once, so the whole map is checked in a single
  // run.
  MakeRGB(image, 4096, 4096, [](int x, int y) {
    return Rgb{static_cast<uint8_t>(y), static_cast<uint8_t>(x), static_cast<uint8_t>((x >> 8) | (y >> 8 << 4))};
  });
  Processor proc(image);
  GreyByLuminance(proc);

  // The direct formula costs too much for every colour. A double-precision grey that lies clearly
  // inside its rounding interval is the same; only the others are checked against the formula.
  double linear[256];
  for (int v = 0; v < 256; ++v) linear[v] = Linear(v);
  for (int y = 0; y < 4096; ++y) {
    const Rgb* row = image.RGBRow(y);
    for (int x = 0; x < 4096; ++x) {
      const int r = (x >> 8) | (y >> 8 << 4), g = x & 255, b = y & 255;
      const double lum = static_cast<double>(linear[r] * 0.2126L + linear[g] * 0.7152L + linear[b] * 0.0722L);
      // Computes the grey again in double with pow, which is cheaper than the long double
      // reference.
      const double v = 255 * (lum <= 0.00304L ? lum * 12.92 : 1.055 * std::pow(lum, 1 / 2.4) - 0.055);
      // When v lies more than 1e-6 from a .5 boundary, rounding the double estimate decides the
      // level (127.1 gives 127); only near-ties fall back to ReferenceGrey.
      const int expected = std::fabs(v - (std::floor(v) + 0.5)) > 1e-6 ? ClampByte(std::llround(v)) : ReferenceGrey(r, g, b);
      ASSERT_EQ(row[x], (Rgb{static_cast<uint8_t>(expected), static_cast<uint8_t>(expected), static_cast<uint8_t>(expected)}))
          << "r " << r << " g " << g << " b " << b;
    }
  }
}

// An 8-bit grey image is left unchanged, yet the operation still reports 100 once and calls
// onFinishWork once.
TEST(GreyByLuminanceTest, OtherFormatsStayButTheFrameFinishes) {
  Bitmap image, before;
  test::MakeGray(image, 5, 4, [](int x, int y) { return static_cast<uint8_t>(x * 40 + y); });
  before.Assign(image);
  Processor proc(image);
  std::vector<int> reports;
  int finished = 0;
  proc.onProgress = [&](Processor&, int p) { reports.push_back(p); };
  proc.onFinishWork = [&](Processor&) { ++finished; };
  GreyByLuminance(proc);
  EXPECT_TRUE(test::SamePixels(image, before));
  EXPECT_EQ(reports, std::vector<int>{100});
  EXPECT_EQ(finished, 1);
}

TEST(GreyByLuminanceTest, ProgressRunsPast100BeforeTheFinish) {
  // The image height is paired with the report expected just before the final 100: 200 for one
  // row, 105 for ten.
  for (auto [height, last] : {std::pair{1, 200}, std::pair{10, 105}}) {
    Bitmap image;
    MakeRGB(image, 3, height, [](int, int) { return Rgb{1, 2, 3}; });
    Processor proc(image);
    std::vector<int> reports;
    proc.onProgress = [&](Processor&, int p) { reports.push_back(p); };
    GreyByLuminance(proc);
    // One report per row plus the final one.
    ASSERT_EQ(reports.size(), static_cast<size_t>(height) + 1);
    EXPECT_EQ(reports[reports.size() - 2], last);
    EXPECT_EQ(reports.back(), 100);
  }
}

// The selection is checked as the inclusive rectangle x 1..3, y 1..2; pure red inside it becomes
// 127, everything outside keeps its colour.
TEST(GreyByLuminanceTest, OnlyTheSelectionChanges) {
  BitmapView view;
  MakeRGB(view.Picture(), 6, 5, [](int, int) { return Rgb{0, 0, 255}; });
  view.SelectRect(1, 1, 3, 2);
  Processor proc(view);
  GreyByLuminance(proc);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
      EXPECT_EQ(view.Picture().RGBRow(y)[x], inside ? (Rgb{127, 127, 127}) : (Rgb{0, 0, 255})) << x << "," << y;
    }
}

}  // namespace
}  // namespace mondoray
