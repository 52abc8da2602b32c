/*
 * Tests how the interface language is picked from the environment and from a command-line value.
 * The environment is read through a function, so each case feeds a map that answers null for a
 * missing name. By the cases, no locale, C, C.UTF-8 or POSIX give German; a de locale gives German
 * and any other English; LC_MESSAGES beats LANG and LC_ALL beats both; a LANGUAGE list under a
 * real locale gives the first of de or en it holds, else the locale's choice.
 */
#include "shell/ui_language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace mondoray {
namespace {

TEST(UiLanguage, FollowsTheLocaleAsGettextReadsIt) {
  using Env = std::map<std::string, std::string>;
  const struct {
    Env env;
    TUiLanguage expected;
  } cases[] = {
      {{}, TUiLanguage::German},
      {{{"LANG", "C"}}, TUiLanguage::German},
      {{{"LANG", "C.UTF-8"}}, TUiLanguage::German},
      {{{"LANG", "POSIX"}, {"LANGUAGE", "en"}}, TUiLanguage::German},  // LANGUAGE counts only with a locale
      {{{"LANG", "de_DE.UTF-8"}}, TUiLanguage::German},
      {{{"LANG", "de_AT@euro"}}, TUiLanguage::German},
      {{{"LANG", "en_GB.UTF-8"}}, TUiLanguage::English},
      {{{"LANG", "fr_FR.UTF-8"}}, TUiLanguage::English},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, TUiLanguage::English},
      {{{"LC_MESSAGES", "en_US.UTF-8"}, {"LC_ALL", "de_CH.UTF-8"}}, TUiLanguage::German},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "en"}}, TUiLanguage::English},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fr:de:en"}}, TUiLanguage::German},  // first one there is
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:it"}}, TUiLanguage::German},     // none: the locale's
      {{{"LANG", "fr_FR.UTF-8"}, {"LANGUAGE", ""}}, TUiLanguage::English},
  };
  for (const auto& c : cases) {
    // The returned pointer is into the case's own map string, which outlives the call.
    const TUiLanguage chosen = UiLanguageFromEnvironment([&c](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    // The context names the case's variables so a failure shows which case it was; the empty
    // environment prints nothing.
    std::string context;
    for (const auto& [name, value] : c.env) context += name + "=" + value + " ";
    EXPECT_EQ(chosen, c.expected) << context;
  }
}

// Only the two codes are accepted, upper-case too; a region suffix, a full name, one letter,
// another code or an empty string gives nullopt.
TEST(UiLanguage, TheCommandLineNamesGermanOrEnglish) {
  EXPECT_EQ(ParseUiLanguage("de"), TUiLanguage::German);
  EXPECT_EQ(ParseUiLanguage("EN"), TUiLanguage::English);
  for (const char* bad : {"", "fr", "de_DE", "english", "d"}) EXPECT_EQ(ParseUiLanguage(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace mondoray
