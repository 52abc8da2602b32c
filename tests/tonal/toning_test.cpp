// Split toning: every grey keeps its luminance under every preset and strength, black and white
// stay, the presets tint where and how they say, and a toning that changes nothing touches no byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/image_view.h"
#include "engine/processor.h"
#include "test_support.h"
#include "tonal/grey_by_luminance.h"
#include "tonal/toning.h"

namespace mondoray {
namespace {

using test::MakeGray;
using test::MakeRGB;

Rgb Colour(int r, int g, int b) { return {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)}; }
Rgb Grey(int v) { return Colour(v, v, v); }
int Chroma(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

ToneSettings AtStrength(ToneSettings tone, int strength) {
  tone.strength = strength;
  return tone;
}

TEST(ToningTest, EveryGreyKeepsItsLuminanceAndBlackAndWhiteStay) {
  std::vector<ToneSettings> tones;
  for (const TonePreset& preset : TonePresets())
    for (int strength : {10, 35, 70, 100}) tones.push_back(AtStrength(PresetTone(preset.name), strength));
  // The far corners: full saturation of every primary and secondary hue, either balance.
  for (int hue : {0, 60, 120, 180, 240, 300})
    for (int balance : {-100, 0, 100}) {
      ToneSettings tone;
      tone.shadows = {hue, 100};
      tone.highlights = {(hue + 150) % 360, 100};
      tone.balance = balance;
      tones.push_back(tone);
    }
  for (const ToneSettings& tone : tones) {
    SCOPED_TRACE(tone.preset + " " + std::to_string(tone.shadows.hue) + " " + std::to_string(tone.strength) + " " +
                 std::to_string(tone.balance));
    const Toner toner(tone);
    for (int g = 0; g < 256; ++g) ASSERT_EQ(LuminanceGrey(toner.Colours()[static_cast<size_t>(g)]), g);
    EXPECT_EQ(toner.Colours()[0], Grey(0));
    EXPECT_EQ(toner.Colours()[255], Grey(255));
  }
}

TEST(ToningTest, ThePresetsTintWhereAndHowTheySay) {
  struct Case {
    const char* preset;
    int level;   // a level it tints
    bool warm;   // red above blue there, else blue above red
    int deeper;  // a level it tints more than paler
    int paler;
  } cases[] = {
      {"sepia", 128, true, 200, 40},      {"chocolate", 128, true, 90, 220}, {"platinum", 128, true, 128, 250},
      {"cyanotype", 128, false, 128, 250}, {"selenium", 50, false, 50, 160},  {"gold", 200, false, 200, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    const Toner toner(PresetTone(c.preset));
    const Rgb tinted = toner.Colours()[static_cast<size_t>(c.level)];
    EXPECT_EQ(tinted.r > tinted.b, c.warm);
    EXPECT_GT(Chroma(toner.Colours()[static_cast<size_t>(c.deeper)]), Chroma(toner.Colours()[static_cast<size_t>(c.paler)]));
  }
  // Selenium tones only the shadows, gold only the highlights.
  EXPECT_EQ(Chroma(Toner(PresetTone("selenium")).Colours()[200]), 0);
  EXPECT_EQ(Chroma(Toner(PresetTone("gold")).Colours()[60]), 0);
}

TEST(ToningTest, AToningThatChangesNothingTouchesNoByte) {
  ToneSettings none = PresetTone("sepia");
  none.strength = 0;
  ToneSettings pale;
  pale.balance = 40;
  for (const ToneSettings& tone : {none, pale}) {
    Bitmap grey, colour;
    MakeGray(grey, 9, 4, [](int x, int y) { return static_cast<uint8_t>(x * 20 + y); });
    MakeRGB(colour, 9, 4, [](int x, int y) { return Colour(x * 20, y * 50, 90); });
    const Bitmap greyBefore = test::Copy(grey), colourBefore = test::Copy(colour);
    Processor greyProc(grey), colourProc(colour);
    Tone(greyProc, tone);
    Tone(colourProc, tone);
    EXPECT_TRUE(test::SamePixels(grey, greyBefore));  // still one channel
    EXPECT_TRUE(test::SamePixels(colour, colourBefore));
  }
}

TEST(ToningTest, GreysAreTonedByLevelAndColoursByTheirGreyWithinTheSelection) {
  const ToneSettings sepia = PresetTone("sepia");
  const Toner toner(sepia);
  const std::vector<Rgb> pixels = {Grey(0), Grey(90), Grey(180), Grey(255), Colour(200, 40, 30), Colour(20, 90, 250)};
  BitmapView view;
  MakeRGB(view.Picture(), static_cast<int>(pixels.size()), 3, [&](int x, int) { return pixels[static_cast<size_t>(x)]; });
  view.SelectRect(0, 1, static_cast<int>(pixels.size()) - 1, 1);
  Processor proc(view);
  Tone(proc, sepia);
  for (int x = 0; x < static_cast<int>(pixels.size()); ++x) {
    const Rgb c = pixels[static_cast<size_t>(x)];
    EXPECT_EQ(view.Picture().RGBRow(1)[x], toner.Colours()[LuminanceGrey(c)]) << x;
    EXPECT_EQ(view.Picture().RGBRow(0)[x], c) << x;
    EXPECT_EQ(view.Picture().RGBRow(2)[x], c) << x;
  }
  // A grey picture of one channel becomes RGB.
  Bitmap grey;
  MakeGray(grey, 4, 2, [](int x, int) { return static_cast<uint8_t>(60 * x); });
  Processor greyProc(grey);
  Tone(greyProc, sepia);
  ASSERT_EQ(grey.Format(), PixelFormat::Rgb24);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(grey.RGBRow(1)[x], toner.Colours()[static_cast<size_t>(60 * x)]);
}

}  // namespace
}  // namespace mondoray
