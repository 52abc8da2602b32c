#pragma once
// The language of the window. Its texts are written in German; an English translation covers
// them all. German speakers and the C/POSIX locale get German, every other language English,
// unless the command line names one for the run.

#include <functional>
#include <optional>
#include <string_view>

namespace mondoray {

enum class UiLanguage { German, English };

// "de" or "en" (any case), as given to --lang; nothing for anything else.
std::optional<UiLanguage> ParseUiLanguage(std::string_view name);

// From the environment as gettext reads it: the locale is the first non-empty of LC_ALL,
// LC_MESSAGES and LANG; under the C or POSIX locale (or none) German. Otherwise LANGUAGE, a
// colon-separated list of preferences, picks the first of German and English it names, and
// without either the locale's own language decides: German for "de", English for the rest.
// env returns a variable's value or nullptr.
UiLanguage UiLanguageFromEnvironment(const std::function<const char*(const char* name)>& env);

}  // namespace mondoray
