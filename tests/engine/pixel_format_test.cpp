/*
 * Checks the two-way mapping between pixel formats and their names: each enum value must print as
 * its lower-case name and parse back from it in any case, the older prefixed spellings must still
 * parse, and every other string must be refused.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <string>
#include <utility>

#include "engine/pixel_format.h"

namespace mondoray {
namespace {

TEST(PixelFormatNames, EachFormatIsNamedByItsEnumValueInLowerCase) {
  const char* names[] = {"none", "bilevel", "palette8", "grey8", "grey16", "rgb24",
                         "float32", "cmyk", "rgb48", "lab", "rgb32"};
  // The table is indexed by enum value, so this assert fails the build if a format is added
  // without a name here.
  static_assert(std::size(names) == kPixelFormatCount);
  for (int i = 0; i < kPixelFormatCount; ++i) {
    const auto format = static_cast<PixelFormat>(i);
    EXPECT_EQ(PixelFormatName(format), names[i]);
    EXPECT_EQ(PixelFormatFromName(names[i]), format) << names[i];
    std::string upper = names[i];
    // The cast to unsigned char keeps negative char values away from toupper; the upper-case copy
    // checks that parsing ignores case.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(PixelFormatFromName(upper), format) << upper;
  }
  // One past the last format has no name of its own and prints as "invalid".
  EXPECT_EQ(PixelFormatName(static_cast<PixelFormat>(kPixelFormatCount)), "invalid");
}

// Scripts written against 1.0 name the formats as the class library the program was first
// written against did.
TEST(PixelFormatNames, The1_0SpellingsAreStillAccepted) {
  const std::pair<const char*, PixelFormat> old[] = {
      {"ienull", PixelFormat::None},   {"ie1g", PixelFormat::Bilevel},  {"ie8p", PixelFormat::Palette8},
      {"ie8g", PixelFormat::Grey8},    {"ie16g", PixelFormat::Grey16},  {"ie24RGB", PixelFormat::Rgb24},
      {"ie32f", PixelFormat::Float32}, {"ieCMYK", PixelFormat::Cmyk},   {"ie48RGB", PixelFormat::Rgb48},
      {"ieCIELab", PixelFormat::Lab},  {"ie32RGB", PixelFormat::Rgb32}, {"IE24rgb", PixelFormat::Rgb24},
  };
  // The mixed-case "IE24rgb" entry shows the old spellings are also matched regardless of case.
  for (const auto& [name, format] : old) EXPECT_EQ(PixelFormatFromName(name), format) << name;
}

TEST(PixelFormatNames, OtherNamesAreRefused) {
  // Near misses are refused: a trailing space is not trimmed, partial and alternate spellings do
  // not match, and "invalid", which PixelFormatName prints, does not parse back.
  for (const char* name : {"", "grey", "gray8", "rgb", "ie7g", "grey8 ", "invalid"})
    EXPECT_EQ(PixelFormatFromName(name), std::nullopt) << '"' << name << '"';
}

}  // namespace
}  // namespace mondoray
