#pragma once
// The window's language. Its texts are written in German; English comes from the translation
// embedded in the program. Widgets take their texts when they are built, so the language is
// installed before the window is.

#include <QString>
#include <string_view>

#include "desktop/ui_language.h"

namespace mondoray {

// Replaces the application's translators with those of language: for English the program's
// translation and Qt's own texts as they are (English); for German none of the program's and
// Qt's German translation where it is installed. False when the program's English translation
// cannot be loaded (the window then stays German).
bool InstallUiLanguage(UiLanguage language);

// A text of the core's tables (marked there with UI_TEXT) in the installed language.
QString CoreText(const char* context, std::string_view text);

}  // namespace mondoray
