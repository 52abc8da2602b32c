/*
 * Picks the window's language from a --lang value or from the gettext environment variables; both
 * paths reduce an entry to its lower-cased language part before comparing it.
 */
#include "desktop/ui_language.h"

#include <string>

namespace mondoray {

namespace {

// The language part of a locale or LANGUAGE entry: "de_AT.UTF-8@euro" gives "de".
std::string LanguageOf(std::string_view locale) {
  // With none of "_.@" present, find_first_of gives npos and the whole entry is kept.
  const size_t end = locale.find_first_of("_.@");
  std::string language(locale.substr(0, end));
  for (char& c : language)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return language;
}

}  // namespace

std::optional<UiLanguage> ParseUiLanguage(std::string_view name) {
  const std::string language = LanguageOf(name);
  // Anything carrying a region, encoding or modifier is rejected, so "de_DE" gives nothing while
  // "DE" gives German.
  if (language.size() != name.size()) return std::nullopt;
  if (language == "de") return UiLanguage::German;
  if (language == "en") return UiLanguage::English;
  return std::nullopt;
}

UiLanguage UiLanguageFromEnvironment(const std::function<const char*(const char* name)>& env) {
  auto value = [&env](const char* name) -> std::string_view {
    const char* v = env(name);
    return v ? std::string_view(v) : std::string_view();
  };
  std::string_view locale;
  // A variable that is unset and one that is set but empty both pass on to the next name.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (locale = value(name); !locale.empty()) break;
  // "C.UTF-8" counts as the C locale, so it also gives German.
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return UiLanguage::German;

  std::string_view preferences = value("LANGUAGE");
  while (!preferences.empty()) {
    const size_t colon = preferences.find(':');
    const std::string language = LanguageOf(preferences.substr(0, colon));
    if (language == "de") return UiLanguage::German;
    if (language == "en") return UiLanguage::English;
    // Entries naming other languages, and empty entries between colons, are skipped.
    preferences = colon == std::string_view::npos ? std::string_view() : preferences.substr(colon + 1);
  }
  return LanguageOf(locale) == "de" ? UiLanguage::German : UiLanguage::English;
}

}  // namespace mondoray
