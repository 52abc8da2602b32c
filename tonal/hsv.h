#pragma once
// The integer HSV model of the contrast correction: hue 0..359 degrees, saturation and value
// 0..255. The round trip is not exact for colours (the smaller channels may move a few levels).

#include "engine/pixel_format.h"

namespace mondoray {

struct Hsv {
  int h, s, v;
};

// Divisions truncate toward zero.
inline Hsv RGBToHSV(int r, int g, int b) {
  const int v = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int m = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const int d = v - m;
  const int s = v == 0 ? 0 : d * 255 / v;
  int h = 0;
  if (s != 0) {
    if (r == v)
      h = (g - b) * 60 / d;
    else if (g == v)
      h = (b - r) * 60 / d + 120;
    else
      h = (r - g) * 60 / d + 240;
    if (h < 0) h += 360;
  }
  return {h, s, v};
}

inline Rgb HSVToRGB(int h, int s, int v) {
  const auto byte = [](int x) { return static_cast<uint8_t>(x); };
  if (s == 0) return {byte(v), byte(v), byte(v)};
  if (h == 360) h = 0;
  const int f = h % 60;
  const int p = v - v * s / 255;
  const int q = v - v * s * f / 15300;
  const int t = v - v * s * (60 - f) / 15300;
  int r, g, b;
  switch (h / 60) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
  }
  return {byte(b), byte(g), byte(r)};
}

}  // namespace mondoray
