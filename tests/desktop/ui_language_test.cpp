/*
 * Picks the interface language from the locale variables in the order gettext reads them, and
 * parses a language named on the command line. The environment comes in through a lookup callback,
 * so the tests feed a map instead of the process environment.
 */
#include "desktop/ui_language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace mondoray {
namespace {

TEST(UiLanguage, FollowsTheLocaleAsGettextReadsIt) {
  using Env = std::map<std::string, std::string>;
  // C, POSIX and an empty environment give German. LC_ALL beats LC_MESSAGES, which beats LANG.
  // LANGUAGE takes the first of de or en in its list, counts only under a real locale, and falls
  // back to the locale when it names neither. Other locales give English.
  const struct {
    Env env;
    UiLanguage expected;
  } cases[] = {
      {{}, UiLanguage::German},
      {{{"LANG", "C"}}, UiLanguage::German},
      {{{"LANG", "C.UTF-8"}}, UiLanguage::German},
      {{{"LANG", "POSIX"}, {"LANGUAGE", "en"}}, UiLanguage::German},  // LANGUAGE counts only with a locale
      {{{"LANG", "de_DE.UTF-8"}}, UiLanguage::German},
      {{{"LANG", "de_AT@euro"}}, UiLanguage::German},
      {{{"LANG", "en_GB.UTF-8"}}, UiLanguage::English},
      {{{"LANG", "fr_FR.UTF-8"}}, UiLanguage::English},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, UiLanguage::English},
      {{{"LC_MESSAGES", "en_US.UTF-8"}, {"LC_ALL", "de_CH.UTF-8"}}, UiLanguage::German},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "en"}}, UiLanguage::English},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:de:en"}}, UiLanguage::German},  // first one there is
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:it"}}, UiLanguage::German},     // none: the locale's
      {{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", ""}}, UiLanguage::English},
  };
  for (const auto& c : cases) {
    // The lookup returns nullptr for a variable that is not in the map, as getenv does for an
    // unset one.
    const UiLanguage chosen = UiLanguageFromEnvironment([&c](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    // Lists the whole environment of the case, for the failure message.
    std::string context;
    for (const auto& [name, value] : c.env) context += name + "=" + value + " ";
    EXPECT_EQ(chosen, c.expected) << context;
  }
}

TEST(UiLanguage, TheCommandLineNamesGermanOrEnglish) {
  // Only the two-letter codes are accepted, in either case; locales, full names and single letters
  // give nullopt.
  EXPECT_EQ(ParseUiLanguage("de"), UiLanguage::German);
  EXPECT_EQ(ParseUiLanguage("EN"), UiLanguage::English);
  for (const char* bad : {"", "fr", "de_DE", "english", "d"}) EXPECT_EQ(ParseUiLanguage(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace mondoray
