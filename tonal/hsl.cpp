/*
 * Converts between byte RGB and HSL, where hue, saturation and lightness are doubles in 0..1. Each
 * arithmetic step is widened to long double and rounded back to double. Channel bytes are scaled
 * through a shared table of v / 255. HSLToRGB rebuilds each channel from p, q and a hue shifted by
 * a third of a turn, then rounds it back to a byte.
 */
#include "tonal/hsl.h"

#include <algorithm>
#include <array>

#include "engine/numeric.h"

namespace mondoray {

namespace {

// v / 255 as a double, for every byte.
const std::array<double, 256>& Unit() {
  // The table is built once, on first use; C++ makes the initialization of a function-local static
  // thread-safe.
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int v = 0; v < 256; ++v) t[v] = static_cast<double>(v / 255.0L);
    return t;
  }();
  return table;
}

// Brings a hue offset at most one turn outside 0..1 back into it: -0.2 gives 0.8 and 1.25 gives
// 0.25. Values further out are moved only once.
double Wrap(double t) {
  if (t < 0) t = static_cast<double>(t + 1.0L);
  if (t > 1) t = static_cast<double>(t - 1.0L);
  return t;
}

// A piecewise ramp: rising from p to q over the first sixth of a turn, q up to the half, falling
// back to p until two thirds, then p.
double HueToChannel(double p, double q, double t) {
  t = Wrap(t);
  const long double lp = p, lq = q, lt = t;
  if (6 * lt < 1) return static_cast<double>(lp + (lq - lp) * 6 * lt);
  if (2 * lt < 1) return q;
  if (3 * lt < 2) return static_cast<double>(lp + (lq - lp) * (2.0L / 3 - lt) * 6);
  return p;
}

uint8_t ChannelByte(double v) { return ClampByte(Round(static_cast<long double>(v) * 255)); }

}  // namespace

double HSLLightness(const Rgb& c) {
  const auto& unit = Unit();
  const uint8_t mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  return static_cast<double>((static_cast<long double>(unit[mx]) + unit[mn]) / 2);
}

Hsl RGBToHSL(const Rgb& c) {
  const auto& unit = Unit();
  const long double r = unit[c.r], g = unit[c.g], b = unit[c.b];
  const long double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  Hsl out{0, 0, static_cast<double>((mx + mn) / 2)};
  if (mx == mn) return out;
  out.s = static_cast<double>(out.l >= 0.5 ? (mx - mn) / (2 - mx - mn) : (mx - mn) / (mx + mn));
  // d and h are held as doubles like every value of the model; only then is H formed.
  const double d = static_cast<double>(mx - mn);
  double h;
  if (mx == r)
    h = static_cast<double>((g - b) / d);
  else if (mx == g)
    h = static_cast<double>((b - r) / d + 2);
  else
    h = static_cast<double>((r - g) / d + 4);
  out.h = static_cast<double>(static_cast<long double>(h) / 6);
  if (out.h < 0) out.h = static_cast<double>(out.h + 1.0L);
  return out;
}

Rgb HSLToRGB(double h, double s, double l) {
  h = Wrap(h);
  s = Clamp(s, 0.0, 1.0);
  l = Clamp(l, 0.0, 1.0);
  if (s == 0) {
    const uint8_t v = ChannelByte(l);
    return Rgb{v, v, v};
  }
  const long double ls = s, ll = l;
  const double q = static_cast<double>(l > 0.5 ? ll + ls - ll * ls : ll * (1 + ls));
  const double p = static_cast<double>(2 * ll - q);
  const double red = HueToChannel(p, q, static_cast<double>(h + 1.0L / 3));
  const double green = HueToChannel(p, q, h);
  const double blue = HueToChannel(p, q, static_cast<double>(h - 1.0L / 3));
  // Rgb takes its channels in storage order (blue, green, red), as HSVToRGB fills it too.
  return Rgb{ChannelByte(blue), ChannelByte(green), ChannelByte(red)};
}

}  // namespace mondoray
