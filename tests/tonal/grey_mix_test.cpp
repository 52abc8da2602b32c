/*
 * Tests GreyMix, which turns colour images into greys from a base weighting of red, green and
 * blue, an optional colour filter and a set of hue sliders held in GreyMixSettings. The helpers
 * build colours in red, green, blue order, set every slider at once, and measure the grey a
 * uniform patch receives. The tests check the light encoder against EncodeLight, that neutral
 * greys stay unchanged, that the default settings give GreyByLuminance, that weights are
 * normalised, that the slider gain runs smoothly around the hue circle, how noise and clipping
 * behave, that thread count and code path do not change the bytes, and that GreyMixEqualized
 * matches GreyMix followed by ContrastEqualize.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/parallel_rows.h"
#include "engine/processor.h"
#include "test_support.h"
#include "tonal/grey_mix.h"
#include "tonal/srgb_light.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

// Rgb stores blue first, so the arguments are reversed here; every later colour in this file is
// written as red, green, blue.
Rgb Colour(int r, int g, int b) { return {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)}; }

// Sets every entry of colours, the hue sliders, to the same value; base and filter keep their
// defaults.
GreyMixSettings AllSliders(int value) {
  GreyMixSettings mix;
  mix.colours.fill(value);
  return mix;
}

// The grey a uniform patch of colour gets (a patch, so that its neighbourhood's hue is its own).
int PatchGrey(const GreyMixSettings& mix, Rgb colour) {
  // The grey is read at the centre pixel (3,3), which sits in the middle of the patch.
  Bitmap image;
  MakeRGB(image, 7, 7, [&](int, int) { return colour; });
  Processor proc(image);
  GreyMix(proc, mix);
  return image.RGBRow(3)[3].g;
}

TEST(GreyMixTest, TheLightEncodingIsExactAndGivesBackEveryLevel) {
  // Every level 0..255 must survive a round trip through LinearLight and both encoders.
  const LightEncoder& encode = SharedLightEncoder();
  for (int v = 0; v < 256; ++v) {
    const double y = LinearLight()[static_cast<size_t>(v)];
    EXPECT_EQ(EncodeLight(y), v);
    EXPECT_EQ(encode(y), v);
  }
  // Either side of every step, and random values over the whole range and beyond it.
  for (int g = 1; g < 256; ++g) {
    const double step = encode.Steps()[static_cast<size_t>(g)];
    for (double y : {step, std::nextafter(step, 0.0), std::nextafter(step, 2.0)}) EXPECT_EQ(encode(y), EncodeLight(y)) << y;
  }
  // The fixed seed keeps the run repeatable; the range −0.1..1.1 also covers light below 0 and
  // above 1.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> any(-0.1, 1.1);
  for (int i = 0; i < 200000; ++i) {
    const double y = any(random);
    ASSERT_EQ(encode(y), EncodeLight(y)) << y;
  }
}

// Collects every base with every filter at sliders −100, 0 and 100, plus one custom mix with
// negative weights and uneven sliders.
TEST(GreyMixTest, NeutralGreysStayAsTheyAreUnderEverySetting) {
  std::vector<GreyMixSettings> mixes;
  for (const MixBase& base : MixBases())
    for (const ColourFilter& filter : ColourFilters())
      for (int slider : {-100, 0, 100}) {
        GreyMixSettings mix = AllSliders(slider);
        mix.base = std::string(base.name);
        mix.filter = std::string(filter.name);
        mixes.push_back(mix);
      }
  GreyMixSettings custom;
  custom.base = "custom";
  custom.customWeights = {-200, 150, 200};
  custom.colours = {100, -100, 40, -60, 100, -100, 3, -7};
  mixes.push_back(custom);

  Bitmap greys;
  MakeRGB(greys, 256, 1, [](int x, int) { return Colour(x, x, x); });
  for (const GreyMixSettings& mix : mixes) {
    Bitmap image;
    image.Assign(greys);
    Processor proc(image);
    MixCounts counts;
    GreyMix(proc, mix, &counts);
    // A grey has no hue and is weighted the same in every channel, so every mix must give it back
    // unchanged and clip nothing.
    for (int v = 0; v < 256; ++v) ASSERT_EQ(image.RGBRow(0)[v], greys.RGBRow(0)[v]) << mix.base << " " << mix.filter << " " << mix.colours[0];
    EXPECT_EQ(counts.clipped, 0);
  }
}

// A random 301×97 image, seed 3: default settings must match GreyByLuminance byte for byte.
TEST(GreyMixTest, TheDefaultIsTheGreyByLuminance) {
  Bitmap source;
  std::mt19937 random(3);
  MakeRGB(source, 301, 97, [&](int, int) { return Colour(random() & 255, random() & 255, random() & 255); });
  Bitmap expected, mixed;
  expected.Assign(source);
  mixed.Assign(source);
  Processor byLuminance(expected), byMix(mixed);
  GreyByLuminance(byLuminance);
  GreyMix(byMix, GreyMixSettings{});
  EXPECT_TRUE(test::SamePixels(mixed, expected));
}

// Expected weights after the base and filter are combined and scaled to sum 1, compared within
// 5e-4.
TEST(GreyMixTest, FiltersAndFilmsAreNormalisedWeights) {
  struct Case {
    const char* base;
    const char* filter;
    MixWeights weights;
  } cases[] = {
      {"luminance", "red", {0.856, 0.144, 0.0}},
      {"luminance", "blue", {0.0, 0.331, 0.669}},
      {"panchromatic", "purple", {0.488, 0.024, 0.488}},
      {"panchromatic", "yellow", {0.488, 0.488, 0.024}},
      {"tri-x-400", "none", {0.25, 0.35, 0.40}},
  };
  for (const Case& c : cases) {
    GreyMixSettings mix;
    mix.base = c.base;
    mix.filter = c.filter;
    const MixWeights w = WeightsOf(mix);
    EXPECT_NEAR(w.red, c.weights.red, 5e-4) << c.base << " " << c.filter;
    EXPECT_NEAR(w.green, c.weights.green, 5e-4) << c.base << " " << c.filter;
    EXPECT_NEAR(w.blue, c.weights.blue, 5e-4) << c.base << " " << c.filter;
  }
  // Every named base with every named filter must sum to 1 within 1e-15.
  for (const MixBase& base : MixBases())
    for (const ColourFilter& filter : ColourFilters()) {
      GreyMixSettings mix;
      mix.base = std::string(base.name);
      mix.filter = std::string(filter.name);
      const MixWeights w = WeightsOf(mix);
      EXPECT_NEAR(w.red + w.green + w.blue, 1.0, 1e-15);
    }
  // Custom weights that nearly cancel, summing to −0.5, make WeightsOf throw Error.
  GreyMixSettings cancelling;
  cancelling.base = "custom";
  cancelling.customWeights = {100, -100.5, 0};
  EXPECT_THROW(WeightsOf(cancelling), Error);
}

// Checks the direction of each effect: the red filter lightens red and darkens blue; colours[5] at
// −100 darkens the sky by more than 20 levels but leaves the red roof alone; colours[1] at 100
// lightens skin but not foliage.
TEST(GreyMixTest, FiltersAndSlidersMoveColoursTheWayTheySay) {
  GreyMixSettings red;
  red.filter = "red";
  GreyMixSettings darkBlue;
  darkBlue.colours[5] = -100;
  GreyMixSettings lightOrange;
  lightOrange.colours[1] = 100;
  const Rgb pureRed = Colour(255, 0, 0), pureBlue = Colour(0, 0, 255), sky = Colour(60, 90, 200),
            redRoof = Colour(200, 40, 40), skin = Colour(220, 170, 140), foliage = Colour(80, 120, 40);
  const GreyMixSettings none;
  EXPECT_GT(PatchGrey(red, pureRed), PatchGrey(none, pureRed));
  EXPECT_LT(PatchGrey(red, pureBlue), PatchGrey(none, pureBlue));
  EXPECT_LT(PatchGrey(darkBlue, sky), PatchGrey(none, sky) - 20);
  EXPECT_EQ(PatchGrey(darkBlue, redRoof), PatchGrey(none, redRoof));
  EXPECT_GT(PatchGrey(lightOrange, skin), PatchGrey(none, skin));
  EXPECT_EQ(PatchGrey(lightOrange, foliage), PatchGrey(none, foliage));
}

TEST(GreyMixTest, TheGainHasNoBreakAlongTheHueCircle) {
  // In 0.1 degree steps the slider gain moves by no more than its steepest slope allows, stays
  // between its two neighbouring sliders, and meets each slider at its centre.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> slider(-100, 100);
  const auto& colours = MixColours();
  for (int set = 0; set < 20; ++set) {
    GreyMixSettings mix;
    for (int& value : mix.colours) value = slider(random);
    const GreyMixer mixer(mix);
    double before = mixer.StopsAt(0);
    int beforeCode = 0;
    for (int tenth = 1; tenth <= 3600; ++tenth) {
      // There are 128 hue codes per degree, so a tenth of a degree is 12.8 codes, rounded: tenth 1
      // gives 13, tenth 2 gives 26, tenth 3 gives 38.
      const int unwrapped = (tenth * 128 + 5) / 10;
      const auto code = static_cast<uint16_t>(unwrapped % kHueCodes);
      // Because of that rounding, steps alternate between 12 and 13 codes, so the allowed change
      // is scaled by the true step in degrees.
      const double degrees = (unwrapped - beforeCode) / 128.0;
      beforeCode = unwrapped;
      const double stops = mixer.StopsAt(code);
      const double hue = tenth / 10.0;
      // Scans down from the last slider to the one whose hue is the last at or below the middle of
      // the step.
      int k = kMixColourCount - 1;
      while (colours[static_cast<size_t>(k)].hue > std::fmod(hue - 0.05, 360.0)) --k;
      const int next = (k + 1) % kMixColourCount;
      // The last segment wraps round to 360 degrees.
      const double width = (next == 0 ? 360.0 : colours[static_cast<size_t>(next)].hue) - colours[static_cast<size_t>(k)].hue;
      // a and b are the two bounding sliders converted to stops, the same scaling checked at each
      // slider's centre below.
      const double a = kMixColourStops * mix.colours[static_cast<size_t>(k)] / 100;
      const double b = kMixColourStops * mix.colours[static_cast<size_t>(next)] / 100;
      // Smoothstep's steepest slope is 1.5 times the mean one.
      ASSERT_LE(std::abs(stops - before), 1.5 * std::abs(b - a) / width * degrees + 1e-6) << set << " at " << hue;
      ASSERT_GE(stops, std::min(a, b) - 1e-6);
      ASSERT_LE(stops, std::max(a, b) + 1e-6);
      before = stops;
    }
    for (int k = 0; k < kMixColourCount; ++k)
      EXPECT_FLOAT_EQ(mixer.StopsAt(static_cast<uint16_t>(colours[static_cast<size_t>(k)].hue * 128)),
                      kMixColourStops * mix.colours[static_cast<size_t>(k)] / 100);
  }
  // Every slider at the same value is one gain for every saturated colour; the shares sum to 1.
  const GreyMixer flat(AllSliders(40));
  for (int code = 0; code < kHueCodes; code += 97) {
    EXPECT_NEAR(flat.StopsAt(static_cast<uint16_t>(code)), 0.6, 1e-6);
    double sum = 0;
    for (double share : SliderShares(static_cast<uint16_t>(code))) sum += share;
    EXPECT_DOUBLE_EQ(sum, 1.0);
  }
}

TEST(GreyMixTest, DarkeningANoisySkyRaisesItsNoiseLittle) {
  // A flat patch with independent noise of 2 levels in each channel: the spread of the mixed
  // light over its mean grows by at most 10 % from slider 0 to slider -100.
  for (const Rgb base : {Colour(100, 150, 220), Colour(60, 90, 200), Colour(70, 160, 200)}) {
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 2);
    // Adds normal noise of standard deviation 2, rounds it and clamps it to 0..255, independently
    // for each channel of each pixel.
    auto level = [&](int v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(v + noise(random))), 0, 255)); };
    Bitmap patch;
    MakeRGB(patch, 256, 256, [&](int, int) { return Rgb{level(base.b), level(base.g), level(base.r)}; });
    // The spread is the standard deviation of the output's linear light divided by its mean, with
    // the grey read from green.
    auto spread = [&](const GreyMixSettings& mix) {
      Bitmap image;
      image.Assign(patch);
      Processor proc(image);
      GreyMix(proc, mix);
      double sum = 0, squares = 0;
      const int n = 256 * 256;
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
          const double light = LinearLight()[image.RGBRow(y)[x].g];
          sum += light, squares += light * light;
        }
      const double mean = sum / n;
      return std::sqrt(squares / n - mean * mean) / mean;
    };
    GreyMixSettings lum;
    lum.filter = "yellow";  // a mix of its own, so that both go the same weighted way
    GreyMixSettings dark = lum;
    // colours[5] at −100, the slider that darkens the sky in the test above.
    dark.colours[5] = -100;
    EXPECT_LE(spread(dark), 1.10 * spread(lum)) << int{base.r} << "," << int{base.g} << "," << int{base.b};
  }
}

TEST(GreyMixTest, ClippedPixelsAreCountedAndTheThreadsDoNotMatter) {
  GreyMixSettings strong;
  strong.base = "custom";
  // With these weights pure blue overshoots to 255 and pure red falls to 0, which makes the two
  // clipped pixels; the mid grey and the green pixel stay in range.
  strong.customWeights = {-100, 0, 200};
  Bitmap image;
  const Rgb row[] = {Colour(0, 0, 255), Colour(255, 0, 0), Colour(128, 128, 128), Colour(10, 200, 30)};
  MakeRGB(image, 4, 1, [&](int x, int) { return row[x]; });
  Processor proc(image);
  MixCounts counts;
  GreyMix(proc, strong, &counts);
  EXPECT_EQ(counts.pixels, 4);
  EXPECT_EQ(counts.clipped, 2);
  EXPECT_EQ(image.RGBRow(0)[0].g, 255);
  EXPECT_EQ(image.RGBRow(0)[1].g, 0);

  Bitmap source;
  std::mt19937 random(9);
  MakeRGB(source, 517, 331, [&](int x, int y) {
    return Colour((x * 3 + (random() & 15)) & 255, (y * 5 + (random() & 15)) & 255, ((x + y) + (random() & 15)) & 255);
  });
  GreyMixSettings mix;
  mix.base = "hp5";
  mix.filter = "orange";
  mix.colours = {30, -20, 50, -100, 100, -60, 10, 0};
  std::vector<Bitmap> results(3);
  const int threads[] = {1, 2, 7};
  for (size_t i = 0; i < 3; ++i) {
    // Each run is limited to 1, 2 or 7 workers; all three results must be identical.
    ScopedWorkerThreads limit(threads[i]);
    results[i].Assign(source);
    Processor p(results[i]);
    GreyMix(p, mix);
  }
  EXPECT_TRUE(test::SamePixels(results[0], results[1]));
  EXPECT_TRUE(test::SamePixels(results[0], results[2]));

  // The code for processors without AVX2 gives the same bytes, with and without the sliders.
  const MixHuePlane hues(source, 0, 0, source.Width(), source.Height());
  GreyMixSettings noSliders = mix;
  // An empty brace list sets every slider to zero.
  noSliders.colours = {};
  for (const GreyMixSettings& m : {mix, noSliders}) {
    const GreyMixer mixer(m);
    for (int y = 0; y < source.Height(); ++y) {
      std::vector<uint8_t> best(static_cast<size_t>(source.Width())), plain(best.size());
      // MixRow and MixRowPlain must return the same value and write the same bytes for every row.
      EXPECT_EQ(mixer.MixRow(source.RGBRow(y), hues, y, source.Width(), best.data()),
                mixer.MixRowPlain(source.RGBRow(y), hues, y, source.Width(), plain.data()));
      ASSERT_EQ(best, plain) << y;
    }
  }
}

// For two bases, the combined call must match the two operations in sequence in pixels, in the
// full progress sequence, in the number of finish callbacks and in the clipped count.
TEST(GreyMixTest, MixedAndEqualizedInOneGoIsTheTwoOperationsOneAfterTheOther) {
  Bitmap source;
  std::mt19937 random(4);
  MakeRGB(source, 211, 97, [&](int x, int y) { return Colour((x + (random() & 31)) & 255, (y * 2) & 255, (x * y + (random() & 7)) & 255); });
  for (const char* base : {"luminance", "delta-400"}) {
    GreyMixSettings mix;
    mix.base = base;
    mix.colours = {0, 40, 0, -30, 0, -100, 0, 20};
    Bitmap apart, together;
    apart.Assign(source);
    together.Assign(source);
    Processor one(apart), both(together);
    std::vector<int> progressApart, progressTogether;
    int finishedApart = 0, finishedTogether = 0;
    one.onProgress = [&](Processor&, int p) { progressApart.push_back(p); };
    both.onProgress = [&](Processor&, int p) { progressTogether.push_back(p); };
    one.onFinishWork = [&](Processor&) { ++finishedApart; };
    both.onFinishWork = [&](Processor&) { ++finishedTogether; };
    MixCounts countsApart, countsTogether;
    GreyMix(one, mix, &countsApart);
    ContrastEqualize(one, 0.37);
    GreyMixEqualized(both, mix, 0.37, &countsTogether);
    EXPECT_TRUE(test::SamePixels(apart, together)) << base;
    EXPECT_EQ(progressApart, progressTogether);
    EXPECT_EQ(finishedApart, finishedTogether);
    EXPECT_EQ(countsApart.clipped, countsTogether.clipped);
  }
}

}  // namespace
}  // namespace mondoray
