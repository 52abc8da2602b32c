#pragma once
// Pixel formats of the image buffer and sets of them.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace mondoray {

// The numeric values matter: format sets are bit masks over them.
enum TIEPixelFormat : uint8_t {
  ienull = 0,
  ie1g = 1,
  ie8p = 2,
  ie8g = 3,
  ie16g = 4,
  ie24RGB = 5,
  ie32f = 6,
  ieCMYK = 7,
  ie48RGB = 8,
  ieCIELab = 9,
  ie32RGB = 10,
};
inline constexpr int kPixelFormatCount = 11;

// Bit n stands for format value n; the empty set accepts every format.
using TIEPixelFormatSet = uint16_t;

constexpr TIEPixelFormatSet FormatSet(std::initializer_list<TIEPixelFormat> formats) {
  TIEPixelFormatSet set = 0;
  for (TIEPixelFormat f : formats) set |= static_cast<TIEPixelFormatSet>(1u << f);
  return set;
}
constexpr bool InFormatSet(TIEPixelFormatSet set, TIEPixelFormat f) { return (set >> f) & 1u; }

int BitsPerPixel(TIEPixelFormat format);
std::string_view PixelFormatName(TIEPixelFormat format);
// Accepts the names as PixelFormatName spells them, case-insensitive.
std::optional<TIEPixelFormat> PixelFormatFromName(std::string_view name);

#pragma pack(push, 1)
struct TRGB {
  uint8_t b, g, r;
  friend bool operator==(const TRGB&, const TRGB&) = default;
};
struct TRGB48 {
  uint16_t r, g, b;
};
struct TCMYK {
  uint8_t c, m, y, k;
};
#pragma pack(pop)
static_assert(sizeof(TRGB) == 3 && sizeof(TRGB48) == 6 && sizeof(TCMYK) == 4);

// A colour as the desktop class library knows it: 0x00BBGGRR, or a system colour
// (high byte 0x80) that is resolved through ResolveColor.
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010);

TRGB ResolveColor(TColor color);

}  // namespace mondoray
