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
using RowConverter = void (*)(ConstRow src, Row dst, int width, const Bitmap& from);

// These helpers index by sample, not by byte, so x selects the xth 16-bit word or float in the
// row.
uint16_t Load16(ConstRow p, int i) { return LoadSample<uint16_t>(p, static_cast<size_t>(i)); }
void Store16(Row p, int i, uint16_t v) { StoreSample<uint16_t>(p, static_cast<size_t>(i), v); }
float LoadF(ConstRow p, int i) { return LoadSample<float>(p, static_cast<size_t>(i)); }
void StoreF(Row p, int i, float v) { StoreSample<float>(p, static_cast<size_t>(i), v); }
uint8_t FloatToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
uint16_t FloatToWord(float v) { return static_cast<uint16_t>(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f); }
void StoreRGB(Row d, int x, uint8_t r, uint8_t g, uint8_t b) {
  // The 24-bit layout stores blue first, which is why every converter reads blue from s[3 * x] and
  // red from s[3 * x + 2].
  d[3 * x] = b;
  d[3 * x + 1] = g;
  d[3 * x + 2] = r;
}

void RGBToGray8(ConstRow s, Row d, int w, const Bitmap&) {
  const GlobalSettings& g = Settings();
  // The weighted sum is divided by 100 and truncated. The weights come from the global settings at
  // the time of each call.
  for (int x = 0; x < w; ++x)
    d[x] = static_cast<uint8_t>((s[3 * x + 2] * g.greyWeightRed + s[3 * x + 1] * g.greyWeightGreen +
                                 s[3 * x] * g.greyWeightBlue) / 100);
}
void RGBToGray16(ConstRow s, Row d, int w, const Bitmap&) {
  // The weights are in thousandths, and the quotient is truncated.
  for (int x = 0; x < w; ++x)
    Store16(d, x, static_cast<uint16_t>((s[3 * x + 2] * kGrey16Weights.red + s[3 * x + 1] * kGrey16Weights.green +
                                         s[3 * x] * kGrey16Weights.blue) / 1000));
}
void RGBToRGB48(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) {
    // Multiplying by 257 maps 0..255 onto 0..65535 exactly, with 255 * 257 = 65535; the byte
    // appears in both halves, so 0x80 becomes 0x8080. The 48-bit layout is red first, the reverse
    // of the 24-bit one.
    Store16(d, 3 * x, static_cast<uint16_t>(s[3 * x + 2] * 257));
    Store16(d, 3 * x + 1, static_cast<uint16_t>(s[3 * x + 1] * 257));
    Store16(d, 3 * x + 2, static_cast<uint16_t>(s[3 * x] * 257));
  }
}
void RGBToRGB32(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) {
    std::memcpy(d + 4 * x, s + 3 * x, 3);
    // The fourth byte is set to 0, and the three colour bytes keep their order.
    d[4 * x + 3] = 0;
  }
}
void RGBToCMYK(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) {
    uint8_t b = s[3 * x], g = s[3 * x + 1], r = s[3 * x + 2];
    // k is 255 minus the largest channel, so each of the other three is max minus the channel and
    // never negative. Example: r 200, g 100, b 50 give k 55 and bytes 0, 100, 150.
    uint8_t k = static_cast<uint8_t>(255 - std::max({r, g, b}));
    d[4 * x] = static_cast<uint8_t>(255 - r - k);
    d[4 * x + 1] = static_cast<uint8_t>(255 - g - k);
    d[4 * x + 2] = static_cast<uint8_t>(255 - b - k);
    d[4 * x + 3] = k;
  }
}
void Gray8ToRGB(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) StoreRGB(d, x, s[x], s[x], s[x]);
}
void Gray8ToGray16(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) Store16(d, x, static_cast<uint16_t>(s[x] * 257));
}
void Gray8ToRGB48(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x)
    for (int c = 0; c < 3; ++c) Store16(d, 3 * x + c, static_cast<uint16_t>(s[x] * 257));
}
void Gray8ToFloat(ConstRow s, Row d, int w, const Bitmap&) {
  // Maps 0..255 onto [0, 1].
  for (int x = 0; x < w; ++x) StoreF(d, x, static_cast<float>(s[x]) / 255.0f);
}
void Bit1ToGray8(ConstRow s, Row d, int w, const Bitmap&) {
  // GetBit reads bit x of the packed row; a set bit becomes white.
  for (int x = 0; x < w; ++x) d[x] = GetBit(s, x) ? 255 : 0;
}
void Bit1ToGray16(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) Store16(d, x, GetBit(s, x) ? 65535 : 0);
}
void Bit1ToFloat(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) StoreF(d, x, GetBit(s, x) ? 1.0f : 0.0f);
}
void Bit1ToRGB(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) {
    uint8_t v = GetBit(s, x) ? 255 : 0;
    StoreRGB(d, x, v, v, v);
  }
}
void Gray16ToGray8(ConstRow s, Row d, int w, const Bitmap&) {
  // Keeps the high byte, which undoes the multiplication by 257: 0x8080 >> 8 gives 0x80.
  for (int x = 0; x < w; ++x) d[x] = static_cast<uint8_t>(Load16(s, x) >> 8);
}
void Gray16ToRGB(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) {
    auto v = static_cast<uint8_t>(Load16(s, x) >> 8);
    StoreRGB(d, x, v, v, v);
  }
}
void Gray16ToRGB48(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x)
    for (int c = 0; c < 3; ++c) Store16(d, 3 * x + c, Load16(s, x));
}
void Gray16ToFloat(ConstRow s, Row d, int w, const Bitmap&) {
  // Maps 0..65535 onto [0, 1].
  for (int x = 0; x < w; ++x) StoreF(d, x, static_cast<float>(Load16(s, x)) / 65535.0f);
}
void FloatToGray8(ConstRow s, Row d, int w, const Bitmap&) {
  // Out-of-range floats are clamped by FloatToByte rather than wrapped.
  for (int x = 0; x < w; ++x) d[x] = FloatToByte(LoadF(s, x));
}
void FloatToGray16(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) Store16(d, x, FloatToWord(LoadF(s, x)));
}
void FloatToRGB(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) {
    uint8_t v = FloatToByte(LoadF(s, x));
    StoreRGB(d, x, v, v, v);
  }
}
void RGB48ToRGB(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x)
    StoreRGB(d, x, static_cast<uint8_t>(Load16(s, 3 * x) >> 8), static_cast<uint8_t>(Load16(s, 3 * x + 1) >> 8),
             static_cast<uint8_t>(Load16(s, 3 * x + 2) >> 8));
}
void RGB48ToGray16(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) {
    // The three weights add up to 257000, the divisor, so the result stays within 16 bits. 64-bit
    // arithmetic is needed because 65535 * 183241 exceeds 32 bits.
    int64_t v = (int64_t{Load16(s, 3 * x)} * 54484 + int64_t{Load16(s, 3 * x + 1)} * 183241 +
                 int64_t{Load16(s, 3 * x + 2)} * 19275) / 257000;
    Store16(d, x, static_cast<uint16_t>(v));
  }
}
void Palette8ToRGB(ConstRow s, Row d, int w, const Bitmap& from) {
  for (int x = 0; x < w; ++x) {
    // Each byte is a palette index, looked up in the source bitmap; this is why every converter
    // receives the source bitmap.
    Rgb c = from.GetPalette(s[x]);
    StoreRGB(d, x, c.r, c.g, c.b);
  }
}
void Palette8ToGray8(ConstRow s, Row d, int w, const Bitmap& from) {
  const GlobalSettings& g = Settings();
  for (int x = 0; x < w; ++x) {
    Rgb c = from.GetPalette(s[x]);
    d[x] = static_cast<uint8_t>((c.r * g.greyWeightRed + c.g * g.greyWeightGreen + c.b * g.greyWeightBlue) / 100);
  }
}
void RGB32ToRGB(ConstRow s, Row d, int w, const Bitmap&) {
  // Drops the fourth byte and keeps the colour bytes in order.
  for (int x = 0; x < w; ++x) std::memcpy(d + 3 * x, s + 4 * x, 3);
}
void CMYKToRGB(ConstRow s, Row d, int w, const Bitmap&) {
  for (int x = 0; x < w; ++x) {
    int k = s[4 * x + 3];
    // Each channel is 255 - v - k, floored at 0. This inverts RGBToCMYK: 0, 100, 150 with k 55
    // give back r 200, g 100, b 50.
    auto channel = [&](int v) { return static_cast<uint8_t>(std::max(0, 255 - v - k)); };
    StoreRGB(d, x, channel(s[4 * x]), channel(s[4 * x + 1]), channel(s[4 * x + 2]));
  }
}

// A linear search over direct conversions only; there is no chaining. It returns nullptr for an
// identical pair, for any pair involving Lab, and for any pair without an entry, such as Bilevel
// to Rgb48.
RowConverter FindConverter(PixelFormat from, PixelFormat to) {
  struct Entry {
    PixelFormat from, to;
    RowConverter convert;
  };
  static constexpr std::array kTable = {
      Entry{PixelFormat::Rgb24, PixelFormat::Grey8, RGBToGray8},        Entry{PixelFormat::Rgb24, PixelFormat::Grey16, RGBToGray16},
      Entry{PixelFormat::Rgb24, PixelFormat::Rgb48, RGBToRGB48},     Entry{PixelFormat::Rgb24, PixelFormat::Rgb32, RGBToRGB32},
      Entry{PixelFormat::Rgb24, PixelFormat::Cmyk, RGBToCMYK},       Entry{PixelFormat::Grey8, PixelFormat::Rgb24, Gray8ToRGB},
      Entry{PixelFormat::Grey8, PixelFormat::Grey16, Gray8ToGray16},       Entry{PixelFormat::Grey8, PixelFormat::Rgb48, Gray8ToRGB48},
      Entry{PixelFormat::Grey8, PixelFormat::Float32, Gray8ToFloat},        Entry{PixelFormat::Bilevel, PixelFormat::Grey8, Bit1ToGray8},
      Entry{PixelFormat::Bilevel, PixelFormat::Grey16, Bit1ToGray16},        Entry{PixelFormat::Bilevel, PixelFormat::Float32, Bit1ToFloat},
      Entry{PixelFormat::Bilevel, PixelFormat::Rgb24, Bit1ToRGB},         Entry{PixelFormat::Grey16, PixelFormat::Grey8, Gray16ToGray8},
      Entry{PixelFormat::Grey16, PixelFormat::Rgb24, Gray16ToRGB},      Entry{PixelFormat::Grey16, PixelFormat::Rgb48, Gray16ToRGB48},
      Entry{PixelFormat::Grey16, PixelFormat::Float32, Gray16ToFloat},      Entry{PixelFormat::Float32, PixelFormat::Grey8, FloatToGray8},
      Entry{PixelFormat::Float32, PixelFormat::Grey16, FloatToGray16},      Entry{PixelFormat::Float32, PixelFormat::Rgb24, FloatToRGB},
      Entry{PixelFormat::Rgb48, PixelFormat::Rgb24, RGB48ToRGB},     Entry{PixelFormat::Rgb48, PixelFormat::Grey16, RGB48ToGray16},
      Entry{PixelFormat::Palette8, PixelFormat::Rgb24, Palette8ToRGB},     Entry{PixelFormat::Palette8, PixelFormat::Grey8, Palette8ToGray8},     Entry{PixelFormat::Rgb32, PixelFormat::Rgb24, RGB32ToRGB},
      Entry{PixelFormat::Cmyk, PixelFormat::Rgb24, CMYKToRGB},
  };
  for (const Entry& e : kTable)
    if (e.from == from && e.to == to) return e.convert;
  return nullptr;
}

// Preference lists of the automatic format choice, indexed by the current format.
constexpr std::array<std::array<PixelFormat, 6>, kPixelFormatCount> kPreferences = {{
    {},                                                        // PixelFormat::None
    {PixelFormat::Grey8, PixelFormat::Grey16, PixelFormat::Float32, PixelFormat::Rgb24},                             // PixelFormat::Bilevel
    {PixelFormat::Rgb24, PixelFormat::Cmyk, PixelFormat::Rgb48, PixelFormat::Lab},                      // PixelFormat::Palette8
    {PixelFormat::Grey16, PixelFormat::Float32, PixelFormat::Rgb24, PixelFormat::Cmyk, PixelFormat::Rgb48},                  // PixelFormat::Grey8
    {PixelFormat::Float32, PixelFormat::Grey8, PixelFormat::Rgb48, PixelFormat::Rgb24, PixelFormat::Cmyk},                   // PixelFormat::Grey16
    {PixelFormat::Cmyk, PixelFormat::Lab, PixelFormat::Rgb48, PixelFormat::Palette8, PixelFormat::Grey16, PixelFormat::Grey8},            // PixelFormat::Rgb24
    {PixelFormat::Grey16, PixelFormat::Grey8, PixelFormat::Rgb24, PixelFormat::Rgb48, PixelFormat::Lab},                 // PixelFormat::Float32
    {PixelFormat::Rgb24, PixelFormat::Rgb48, PixelFormat::Lab, PixelFormat::Grey8},                        // PixelFormat::Cmyk
    {PixelFormat::Rgb24, PixelFormat::Cmyk, PixelFormat::Lab, PixelFormat::Grey16},                        // PixelFormat::Rgb48
    {PixelFormat::Rgb24, PixelFormat::Cmyk, PixelFormat::Rgb48, PixelFormat::Grey8},                          // PixelFormat::Lab
    {PixelFormat::Rgb24, PixelFormat::Cmyk, PixelFormat::Rgb48, PixelFormat::Grey8},                          // PixelFormat::Rgb32
}};

}  // namespace

bool Bitmap::CanConvert(PixelFormat from, PixelFormat to) {
  // The same format is always convertible; otherwise only a direct table entry counts.
  return from == to || FindConverter(from, to) != nullptr;
}

// dst must hold a full row of format `to` at the source width. A missing converter returns false
// and leaves dst untouched.
bool ConvertScanLine(const Bitmap& from, int row, PixelFormat to, uint8_t* dst) {
  const uint8_t* src = from.GetScanLine(row);
  if (from.Format() == to) {
    std::memcpy(dst, src, static_cast<size_t>(Bitmap::RowLenFor(from.Width(), to)));
    return true;
  }
  RowConverter convert = FindConverter(from.Format(), to);
  if (!convert) return false;
  convert(src, dst, from.Width(), from);
  return true;
}

void Bitmap::SetPixelFormat(PixelFormat format) {
  if (format == format_) return;
  // An empty bitmap has no pixels to convert, so only the format label changes.
  if (IsEmpty()) {
    format_ = format;
    return;
  }
  RowConverter convert = FindConverter(format_, format);
  // The unsupported case throws before anything has changed.
  if (!convert)
    throw UnsupportedConversion("cannot convert an image from " + std::string(PixelFormatName(format_)) + " to " +
                                std::string(PixelFormatName(format)));
  // old takes over the pixels and palette, so the new buffer is allocated while the old one still
  // exists, and palette converters can read from old.
  Bitmap old;
  old.width_ = width_;
  old.height_ = height_;
  old.rowLen_ = rowLen_;
  old.format_ = format_;
  old.pixels_ = std::move(pixels_);
  old.palette_ = palette_;
  std::unique_ptr<Bitmap> alpha = std::move(alpha_);
  width_ = height_ = rowLen_ = 0;
  format_ = PixelFormat::None;
  // If allocation fails, the old pixels and alpha are put back, so the image is unchanged when
  // bad_alloc is thrown.
  if (!Allocate(old.width_, old.height_, format)) {
    *this = std::move(old);
    alpha_ = std::move(alpha);
    throw std::bad_alloc();
  }
  // The alpha plane is kept as it is across the conversion.
  alpha_ = std::move(alpha);
  // Each row is converted from old into the new buffer; old frees its pixels when it leaves scope.
  for (int y = 0; y < height_; ++y) convert(old.GetScanLine(y), GetScanLine(y), width_, old);
}

bool Bitmap::CheckFormat(PixelFormatSet allowed, bool autoConvert) {
  // An empty set allows any format. Without autoConvert a mismatch returns false and converts
  // nothing.
  if (allowed == 0 || InFormatSet(allowed, format_)) return true;
  if (!autoConvert) return false;
  // A candidate this library cannot convert to is passed over, so the answer is false rather
  // than an error when nothing allowed can be reached.
  for (PixelFormat candidate : kPreferences[EnumIndex(format_)]) {
    // A None entry ends the current format's preference list. Targets with no converter, such as
    // Lab, are skipped by CanConvert. Example: Grey8 with only Rgb24 allowed passes Grey16 and
    // Float32 and converts to Rgb24.
    if (candidate == PixelFormat::None) break;
    if (InFormatSet(allowed, candidate) && CanConvert(format_, candidate)) {
      SetPixelFormat(candidate);
      return true;
    }
  }
  // If no preference matches, the highest-numbered allowed format that can be reached is used.
  for (int f = kPixelFormatCount - 1; f >= 0; --f) {
    if (InFormatSet(allowed, static_cast<PixelFormat>(f)) && CanConvert(format_, static_cast<PixelFormat>(f))) {
      // SetPixelFormat can still throw bad_alloc here, leaving the image in its old format.
      SetPixelFormat(static_cast<PixelFormat>(f));
      return true;
    }
  }
  return false;
}

}  // namespace mondoray
