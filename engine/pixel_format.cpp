#include "engine/pixel_format.h"

#include <array>

#include "engine/text.h"

namespace mondoray {

namespace {
// Each format's name as PixelFormatName spells it (the enum value in lower case) beside its 1.0
// spelling, which PixelFormatFromName still accepts so that scripts written against 1.0 keep working.
struct FormatName {
  std::string_view name;
  std::string_view oldName;
};
constexpr std::array<FormatName, kPixelFormatCount> kNames = {{
    {"none", "ienull"},
    {"bilevel", "ie1g"},
    {"palette8", "ie8p"},
    {"grey8", "ie8g"},
    {"grey16", "ie16g"},
    {"rgb24", "ie24RGB"},
    {"float32", "ie32f"},
    {"cmyk", "ieCMYK"},
    {"rgb48", "ie48RGB"},
    {"lab", "ieCIELab"},
    {"rgb32", "ie32RGB"},
}};
constexpr std::array<int, kPixelFormatCount> kBits = {0, 1, 8, 8, 16, 24, 32, 32, 48, 24, 32};
}  // namespace

int BitsPerPixel(PixelFormat format) { return EnumIndex(format) < kBits.size() ? kBits[EnumIndex(format)] : 0; }

std::string_view PixelFormatName(PixelFormat format) {
  return EnumIndex(format) < kNames.size() ? kNames[EnumIndex(format)].name : std::string_view("invalid");
}

std::optional<PixelFormat> PixelFormatFromName(std::string_view name) {
  for (int i = 0; i < kPixelFormatCount; ++i)
    if (EqualsIgnoringCase(name, kNames[i].name) || EqualsIgnoringCase(name, kNames[i].oldName))
      return static_cast<PixelFormat>(i);
  return std::nullopt;
}

Rgb RgbOf(RgbColour colour) {
  const auto c = static_cast<uint32_t>(colour);
  return Rgb{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

}  // namespace mondoray
