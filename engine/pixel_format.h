#pragma once
// Pixel formats of the image buffer and sets of them.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "engine/enum_index.h"

namespace mondoray {

// The numeric values matter: format sets are bit masks over them.
enum class PixelFormat : uint8_t {
  None = 0,
  Bilevel = 1,
  Palette8 = 2,
  Grey8 = 3,
  Grey16 = 4,
  Rgb24 = 5,
  Float32 = 6,
  Cmyk = 7,
  Rgb48 = 8,
  Lab = 9,
  Rgb32 = 10,
};
inline constexpr int kPixelFormatCount = 11;

// Bit n stands for format value n; the empty set accepts every format.
using PixelFormatSet = uint16_t;

constexpr PixelFormatSet FormatSet(std::initializer_list<PixelFormat> formats) {
  PixelFormatSet set = 0;
  for (PixelFormat f : formats) set |= static_cast<PixelFormatSet>(1u << static_cast<unsigned>(f));
  return set;
}
constexpr bool InFormatSet(PixelFormatSet set, PixelFormat f) { return (set >> static_cast<unsigned>(f)) & 1u; }

int BitsPerPixel(PixelFormat format);
// The format's name for people and scripts: the enum value in lower case, e.g. "grey8", "rgb24".
std::string_view PixelFormatName(PixelFormat format);
// Accepts the names as PixelFormatName spells them and their 1.0 spellings (e.g. "ie8g",
// "ie24RGB"), case-insensitive.
std::optional<PixelFormat> PixelFormatFromName(std::string_view name);

#pragma pack(push, 1)
struct Rgb {
  uint8_t b, g, r;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
struct Rgb48 {
  uint16_t r, g, b;
};
struct Cmyk {
  uint8_t c, m, y, k;
};
#pragma pack(pop)
static_assert(sizeof(Rgb) == 3 && sizeof(Rgb48) == 6 && sizeof(Cmyk) == 4);

// A colour packed as 0x00BBGGRR (red in the low byte), as the curve editor's and the view's
// settings are written.
using RgbColour = int32_t;
inline constexpr RgbColour kBlackColour = 0x000000;
inline constexpr RgbColour kWhiteColour = 0xFFFFFF;
// The view's background: the grey the canvas of a turned picture is filled with.
inline constexpr RgbColour kDefaultBackground = 0xA0A0A0;

Rgb RgbOf(RgbColour colour);

}  // namespace mondoray
