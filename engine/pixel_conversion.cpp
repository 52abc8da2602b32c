// In-place pixel-format conversion and the automatic format choice of the processing frame.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/bitmap.h"
#include "engine/errors.h"
#include "engine/global_settings.h"
#include "engine/grey_weights.h"
#include "engine/sample_access.h"

namespace mondoray {

namespace {

using Row = uint8_t*;
using ConstRow = const uint8_t*;
using RowConverter = void (*)(ConstRow src, Row dst, int width, const TIEBitmap& from);

uint16_t Load16(ConstRow p, int i) { return LoadSample<uint16_t>(p, static_cast<size_t>(i)); }
void Store16(Row p, int i, uint16_t v) { StoreSample<uint16_t>(p, static_cast<size_t>(i), v); }
float LoadF(ConstRow p, int i) { return LoadSample<float>(p, static_cast<size_t>(i)); }
void StoreF(Row p, int i, float v) { StoreSample<float>(p, static_cast<size_t>(i), v); }
uint8_t FloatToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
uint16_t FloatToWord(float v) { return static_cast<uint16_t>(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f); }
void StoreRGB(Row d, int x, uint8_t r, uint8_t g, uint8_t b) {
  d[3 * x] = b;
  d[3 * x + 1] = g;
  d[3 * x + 2] = r;
}

void RGBToGray8(ConstRow s, Row d, int w, const TIEBitmap&) {
  const TIEGlobalSettings& g = IEGlobalSettings();
  for (int x = 0; x < w; ++x)
    d[x] = static_cast<uint8_t>((s[3 * x + 2] * g.GreyWeightRed + s[3 * x + 1] * g.GreyWeightGreen +
                                 s[3 * x] * g.GreyWeightBlue) / 100);
}
void RGBToGray16(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x)
    Store16(d, x, static_cast<uint16_t>((s[3 * x + 2] * kGrey16Weights.red + s[3 * x + 1] * kGrey16Weights.green +
                                         s[3 * x] * kGrey16Weights.blue) / 1000));
}
void RGBToRGB48(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) {
    Store16(d, 3 * x, static_cast<uint16_t>(s[3 * x + 2] * 257));
    Store16(d, 3 * x + 1, static_cast<uint16_t>(s[3 * x + 1] * 257));
    Store16(d, 3 * x + 2, static_cast<uint16_t>(s[3 * x] * 257));
  }
}
void RGBToRGB32(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) {
    std::memcpy(d + 4 * x, s + 3 * x, 3);
    d[4 * x + 3] = 0;
  }
}
void RGBToCMYK(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) {
    uint8_t b = s[3 * x], g = s[3 * x + 1], r = s[3 * x + 2];
    uint8_t k = static_cast<uint8_t>(255 - std::max({r, g, b}));
    d[4 * x] = static_cast<uint8_t>(255 - r - k);
    d[4 * x + 1] = static_cast<uint8_t>(255 - g - k);
    d[4 * x + 2] = static_cast<uint8_t>(255 - b - k);
    d[4 * x + 3] = k;
  }
}
void Gray8ToRGB(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) StoreRGB(d, x, s[x], s[x], s[x]);
}
void Gray8ToGray16(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) Store16(d, x, static_cast<uint16_t>(s[x] * 257));
}
void Gray8ToRGB48(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x)
    for (int c = 0; c < 3; ++c) Store16(d, 3 * x + c, static_cast<uint16_t>(s[x] * 257));
}
void Gray8ToFloat(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) StoreF(d, x, static_cast<float>(s[x]) / 255.0f);
}
void Bit1ToGray8(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) d[x] = GetBit(s, x) ? 255 : 0;
}
void Bit1ToGray16(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) Store16(d, x, GetBit(s, x) ? 65535 : 0);
}
void Bit1ToFloat(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) StoreF(d, x, GetBit(s, x) ? 1.0f : 0.0f);
}
void Bit1ToRGB(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) {
    uint8_t v = GetBit(s, x) ? 255 : 0;
    StoreRGB(d, x, v, v, v);
  }
}
void Gray16ToGray8(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) d[x] = static_cast<uint8_t>(Load16(s, x) >> 8);
}
void Gray16ToRGB(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) {
    auto v = static_cast<uint8_t>(Load16(s, x) >> 8);
    StoreRGB(d, x, v, v, v);
  }
}
void Gray16ToRGB48(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x)
    for (int c = 0; c < 3; ++c) Store16(d, 3 * x + c, Load16(s, x));
}
void Gray16ToFloat(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) StoreF(d, x, static_cast<float>(Load16(s, x)) / 65535.0f);
}
void FloatToGray8(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) d[x] = FloatToByte(LoadF(s, x));
}
void FloatToGray16(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) Store16(d, x, FloatToWord(LoadF(s, x)));
}
void FloatToRGB(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) {
    uint8_t v = FloatToByte(LoadF(s, x));
    StoreRGB(d, x, v, v, v);
  }
}
void RGB48ToRGB(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x)
    StoreRGB(d, x, static_cast<uint8_t>(Load16(s, 3 * x) >> 8), static_cast<uint8_t>(Load16(s, 3 * x + 1) >> 8),
             static_cast<uint8_t>(Load16(s, 3 * x + 2) >> 8));
}
void RGB48ToGray16(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) {
    int64_t v = (int64_t{Load16(s, 3 * x)} * 54484 + int64_t{Load16(s, 3 * x + 1)} * 183241 +
                 int64_t{Load16(s, 3 * x + 2)} * 19275) / 257000;
    Store16(d, x, static_cast<uint16_t>(v));
  }
}
void Palette8ToRGB(ConstRow s, Row d, int w, const TIEBitmap& from) {
  for (int x = 0; x < w; ++x) {
    TRGB c = from.GetPalette(s[x]);
    StoreRGB(d, x, c.r, c.g, c.b);
  }
}
void Palette8ToGray8(ConstRow s, Row d, int w, const TIEBitmap& from) {
  const TIEGlobalSettings& g = IEGlobalSettings();
  for (int x = 0; x < w; ++x) {
    TRGB c = from.GetPalette(s[x]);
    d[x] = static_cast<uint8_t>((c.r * g.GreyWeightRed + c.g * g.GreyWeightGreen + c.b * g.GreyWeightBlue) / 100);
  }
}
void RGB32ToRGB(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) std::memcpy(d + 3 * x, s + 4 * x, 3);
}
void CMYKToRGB(ConstRow s, Row d, int w, const TIEBitmap&) {
  for (int x = 0; x < w; ++x) {
    int k = s[4 * x + 3];
    auto channel = [&](int v) { return static_cast<uint8_t>(std::max(0, 255 - v - k)); };
    StoreRGB(d, x, channel(s[4 * x]), channel(s[4 * x + 1]), channel(s[4 * x + 2]));
  }
}

RowConverter FindConverter(TIEPixelFormat from, TIEPixelFormat to) {
  struct Entry {
    TIEPixelFormat from, to;
    RowConverter convert;
  };
  static constexpr std::array kTable = {
      Entry{ie24RGB, ie8g, RGBToGray8},        Entry{ie24RGB, ie16g, RGBToGray16},
      Entry{ie24RGB, ie48RGB, RGBToRGB48},     Entry{ie24RGB, ie32RGB, RGBToRGB32},
      Entry{ie24RGB, ieCMYK, RGBToCMYK},       Entry{ie8g, ie24RGB, Gray8ToRGB},
      Entry{ie8g, ie16g, Gray8ToGray16},       Entry{ie8g, ie48RGB, Gray8ToRGB48},
      Entry{ie8g, ie32f, Gray8ToFloat},        Entry{ie1g, ie8g, Bit1ToGray8},
      Entry{ie1g, ie16g, Bit1ToGray16},        Entry{ie1g, ie32f, Bit1ToFloat},
      Entry{ie1g, ie24RGB, Bit1ToRGB},         Entry{ie16g, ie8g, Gray16ToGray8},
      Entry{ie16g, ie24RGB, Gray16ToRGB},      Entry{ie16g, ie48RGB, Gray16ToRGB48},
      Entry{ie16g, ie32f, Gray16ToFloat},      Entry{ie32f, ie8g, FloatToGray8},
      Entry{ie32f, ie16g, FloatToGray16},      Entry{ie32f, ie24RGB, FloatToRGB},
      Entry{ie48RGB, ie24RGB, RGB48ToRGB},     Entry{ie48RGB, ie16g, RGB48ToGray16},
      Entry{ie8p, ie24RGB, Palette8ToRGB},     Entry{ie8p, ie8g, Palette8ToGray8},     Entry{ie32RGB, ie24RGB, RGB32ToRGB},
      Entry{ieCMYK, ie24RGB, CMYKToRGB},
  };
  for (const Entry& e : kTable)
    if (e.from == from && e.to == to) return e.convert;
  return nullptr;
}

// Preference lists of the automatic format choice, indexed by the current format.
constexpr std::array<std::array<TIEPixelFormat, 6>, kPixelFormatCount> kPreferences = {{
    {},                                                        // ienull
    {ie8g, ie16g, ie32f, ie24RGB},                             // ie1g
    {ie24RGB, ieCMYK, ie48RGB, ieCIELab},                      // ie8p
    {ie16g, ie32f, ie24RGB, ieCMYK, ie48RGB},                  // ie8g
    {ie32f, ie8g, ie48RGB, ie24RGB, ieCMYK},                   // ie16g
    {ieCMYK, ieCIELab, ie48RGB, ie8p, ie16g, ie8g},            // ie24RGB
    {ie16g, ie8g, ie24RGB, ie48RGB, ieCIELab},                 // ie32f
    {ie24RGB, ie48RGB, ieCIELab, ie8g},                        // ieCMYK
    {ie24RGB, ieCMYK, ieCIELab, ie16g},                        // ie48RGB
    {ie24RGB, ieCMYK, ie48RGB, ie8g},                          // ieCIELab
    {ie24RGB, ieCMYK, ie48RGB, ie8g},                          // ie32RGB
}};

}  // namespace

bool TIEBitmap::CanConvert(TIEPixelFormat from, TIEPixelFormat to) {
  return from == to || FindConverter(from, to) != nullptr;
}

bool ConvertScanLine(const TIEBitmap& from, int row, TIEPixelFormat to, uint8_t* dst) {
  const uint8_t* src = from.GetScanLine(row);
  if (from.PixelFormat() == to) {
    std::memcpy(dst, src, static_cast<size_t>(TIEBitmap::RowLenFor(from.Width(), to)));
    return true;
  }
  RowConverter convert = FindConverter(from.PixelFormat(), to);
  if (!convert) return false;
  convert(src, dst, from.Width(), from);
  return true;
}

void TIEBitmap::SetPixelFormat(TIEPixelFormat format) {
  if (format == format_) return;
  if (IsEmpty()) {
    format_ = format;
    return;
  }
  RowConverter convert = FindConverter(format_, format);
  if (!convert)
    throw UnsupportedConversion("cannot convert an image from " + std::string(PixelFormatName(format_)) + " to " +
                                std::string(PixelFormatName(format)));
  TIEBitmap old;
  old.width_ = width_;
  old.height_ = height_;
  old.rowLen_ = rowLen_;
  old.format_ = format_;
  old.pixels_ = std::move(pixels_);
  old.palette_ = palette_;
  std::unique_ptr<TIEBitmap> alpha = std::move(alpha_);
  width_ = height_ = rowLen_ = 0;
  format_ = ienull;
  if (!Allocate(old.width_, old.height_, format)) {
    *this = std::move(old);
    alpha_ = std::move(alpha);
    throw std::bad_alloc();
  }
  alpha_ = std::move(alpha);
  for (int y = 0; y < height_; ++y) convert(old.GetScanLine(y), GetScanLine(y), width_, old);
}

bool TIEBitmap::CheckFormat(TIEPixelFormatSet allowed, bool autoConvert) {
  if (allowed == 0 || InFormatSet(allowed, format_)) return true;
  if (!autoConvert) return false;
  // A candidate this library cannot convert to is passed over, so the answer is false rather
  // than an error when nothing allowed can be reached.
  for (TIEPixelFormat candidate : kPreferences[format_]) {
    if (candidate == ienull) break;
    if (InFormatSet(allowed, candidate) && CanConvert(format_, candidate)) {
      SetPixelFormat(candidate);
      return true;
    }
  }
  for (int f = kPixelFormatCount - 1; f >= 0; --f) {
    if (InFormatSet(allowed, static_cast<TIEPixelFormat>(f)) && CanConvert(format_, static_cast<TIEPixelFormat>(f))) {
      SetPixelFormat(static_cast<TIEPixelFormat>(f));
      return true;
    }
  }
  return false;
}

}  // namespace mondoray
