#include "tonal/toning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/errors.h"
#include "engine/grey_weights.h"
#include "engine/numeric.h"
#include "engine/parallel_rows.h"
#include "tonal/grey_by_luminance.h"
#include "tonal/srgb_light.h"

namespace mondoray {

namespace {

using Extended = long double;

// Half the share of the tonal range over which the shadows' colour blends into the highlights'.
constexpr double kBlendHalfWidth = 0.25;

// The linear light of an encoded value e in [0, 1], between the 8-bit levels by straight lines:
// the table's own values, no library function that could differ from one machine to another.
double LinearOf(double e) {
  const double position = e * 255;
  const int below = std::min(static_cast<int>(position), 254);
  const double fraction = position - below;
  const auto& light = LinearLight();
  return light[static_cast<size_t>(below)] + fraction * (light[static_cast<size_t>(below) + 1] - light[static_cast<size_t>(below)]);
}

// The tint of a colour as red, green and blue in linear light: the direction from grey towards
// the fully saturated colour of its hue that has zero luminance, its largest channel at
// +-saturation. Adding any multiple of it to a grey keeps the grey's luminance.
std::array<double, 3> TintOf(const ToneColour& colour) {
  // HSV(hue, 1, 1), encoded.
  const double sector = colour.hue / 60.0;
  const double rising = sector - 2 * std::floor(sector / 2);  // 0..2 within each pair of sectors
  const double x = 1 - std::abs(rising - 1);
  std::array<double, 3> encoded;
  switch (static_cast<int>(sector) % 6) {
    case 0: encoded = {1, x, 0}; break;
    case 1: encoded = {x, 1, 0}; break;
    case 2: encoded = {0, 1, x}; break;
    case 3: encoded = {0, x, 1}; break;
    case 4: encoded = {x, 0, 1}; break;
    default: encoded = {1, 0, x}; break;
  }
  std::array<double, 3> tint;
  for (size_t c = 0; c < 3; ++c) tint[c] = LinearOf(encoded[c]);
  const double luminance = static_cast<double>(kLinearLuminance.red) * tint[0] +
                           static_cast<double>(kLinearLuminance.green) * tint[1] +
                           static_cast<double>(kLinearLuminance.blue) * tint[2];
  double largest = 0;
  for (double& t : tint) {
    t -= luminance;
    largest = std::max(largest, std::abs(t));
  }
  for (double& t : tint) t *= colour.saturation / 100.0 / largest;
  return tint;
}

Rgb MakeRgb(int red, int green, int blue) {
  return {static_cast<uint8_t>(blue), static_cast<uint8_t>(green), static_cast<uint8_t>(red)};
}

double LightOf(Rgb c) {
  const auto& light = LinearLight();
  return static_cast<double>(kLinearLuminance.red) * light[c.r] + static_cast<double>(kLinearLuminance.green) * light[c.g] +
         static_cast<double>(kLinearLuminance.blue) * light[c.b];
}

// toned, or a colour a level or two from it in some channels, whose grey by luminance is grey:
// the 8-bit rounding of the channels must not move the luminance a level. Of those, the one whose
// luminance lies closest to light, the grey's; the least changed among equals.
Rgb KeepingLuminance(Rgb toned, int grey, double light) {
  if (LuminanceGrey(toned) == grey) return toned;
  constexpr int kReach = 2;
  Rgb best = MakeRgb(grey, grey, grey);  // always keeps it, untoned
  double bestDistance = INFINITY;
  int bestChange = 0;
  for (int dr = -kReach; dr <= kReach; ++dr)
    for (int dg = -kReach; dg <= kReach; ++dg)
      for (int db = -kReach; db <= kReach; ++db) {
        const int r = toned.r + dr, g = toned.g + dg, b = toned.b + db;
        if (std::min({r, g, b}) < 0 || std::max({r, g, b}) > 255) continue;
        const Rgb candidate = MakeRgb(r, g, b);
        if (LuminanceGrey(candidate) != grey) continue;
        const double distance = std::abs(LightOf(candidate) - light);
        const int change = std::abs(dr) + std::abs(dg) + std::abs(db);
        if (distance < bestDistance || (distance == bestDistance && change < bestChange)) {
          best = candidate;
          bestDistance = distance;
          bestChange = change;
        }
      }
  return best;
}

}  // namespace

bool ToneSettings::ChangesNothing() const {
  return strength == 0 || (shadows.saturation == 0 && highlights.saturation == 0);
}

const std::vector<TonePreset>& TonePresets() {
  // {shadows hue, saturation}, {highlights hue, saturation}, balance. The README gives the sources.
  static const std::vector<TonePreset> presets = {
      {"sepia", {26, 40}, {40, 35}, -26},
      {"selenium", {290, 30}, {0, 0}, 40},
      {"cyanotype", {220, 60}, {220, 60}, 0},
      {"platinum", {13, 20}, {13, 20}, 0},
      {"chocolate", {28, 40}, {28, 8}, -20},
      {"gold", {0, 0}, {220, 25}, -40},
  };
  return presets;
}

ToneSettings PresetTone(std::string_view name) {
  for (const TonePreset& preset : TonePresets())
    if (preset.name == name) {
      ToneSettings tone;
      tone.preset = std::string(preset.name);
      tone.shadows = preset.shadows;
      tone.highlights = preset.highlights;
      tone.balance = preset.balance;
      return tone;
    }
  throw Error("unknown toning preset \"" + std::string(name) + "\"");
}

Toner::Toner(const ToneSettings& tone) {
  for (int g = 0; g < 256; ++g) colours_[static_cast<size_t>(g)] = MakeRgb(g, g, g);
  for (size_t g = 0; g < 256; ++g) blue_[g] = green_[g] = red_[g] = static_cast<uint8_t>(g);
  if (tone.ChangesNothing()) return;
  const std::array<double, 3> shadows = TintOf(tone.shadows), highlights = TintOf(tone.highlights);
  const double pivot = 0.5 - tone.balance / 200.0;
  const double strength = tone.strength / 100.0;
  const LightEncoder& encode = SharedLightEncoder();
  // Black (no light to tint) and white (no room above it) stay as they are.
  for (int g = 1; g < 255; ++g) {
    const double light = LinearLight()[static_cast<size_t>(g)];
    double t = std::clamp((g / 255.0 - (pivot - kBlendHalfWidth)) / (2 * kBlendHalfWidth), 0.0, 1.0);
    t = t * t * (3 - 2 * t);
    // The tint is scaled down where it would push a channel beyond black or white, so that the
    // colour keeps its hue and the light its luminance, and fades out towards white.
    std::array<double, 3> tint;
    double scale = strength;
    for (size_t c = 0; c < 3; ++c) {
      tint[c] = (1 - t) * shadows[c] + t * highlights[c];
      if (tint[c] > 0) scale = std::min(scale, (1 / light - 1) / tint[c]);
      if (tint[c] < 0) scale = std::min(scale, -1 / tint[c]);
    }
    const Rgb toned = MakeRgb(encode(light * (1 + scale * tint[0])), encode(light * (1 + scale * tint[1])),
                              encode(light * (1 + scale * tint[2])));
    colours_[static_cast<size_t>(g)] = KeepingLuminance(toned, g, light);
  }
  for (size_t g = 0; g < 256; ++g) blue_[g] = colours_[g].b, green_[g] = colours_[g].g, red_[g] = colours_[g].r;
}

void Toner::ToneRow(const Rgb* in, int count, Rgb* out) const {
  // A row of greys, as the conversion makes them: each channel through its table.
  const size_t n = static_cast<size_t>(std::max(count, 0));
  if (AllGrey(reinterpret_cast<const uint8_t*>(in), n)) {
    if (out != in) std::memcpy(out, in, 3 * n);
    MapChannels(reinterpret_cast<uint8_t*>(out), n, blue_, green_, red_);
    return;
  }
  for (int i = 0; i < count; ++i) {
    const Rgb c = in[i];
    out[i] = colours_[c.r == c.g && c.g == c.b ? c.g : LuminanceGrey(c)];
  }
}

void Tone(Processor& proc, const ToneSettings& tone) {
  if (tone.ChangesNothing()) return;
  const Toner toner(tone);
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24}), "Tone");
  if (!frame) return;
  Bitmap& work = *frame->work;
  const int x1 = frame->x1, y1 = frame->y1;
  const int x2 = std::min(frame->x2, work.Width()), y2 = std::min(frame->y2, work.Height());
  const int width = std::max(x2 - x1, 0);
  const double step = static_cast<double>(100 / ((static_cast<Extended>(y2 - 1) - y1) + 0.5L));
  ParallelRows(
      y1, y2, width,
      [&](int y) {
        Rgb* px = work.RGBRow(y) + x1;
        toner.ToneRow(px, width, px);
      },
      [&](int y) {
        if (proc.HasProgressHandler()) proc.Progress(static_cast<int>(Trunc((y - y1 + 1) * static_cast<Extended>(step))));
      });
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace mondoray
