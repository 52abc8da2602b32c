#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <string>

// Outside any namespace, as Qt requires: the translation lives in the library's resources.
static void InitTranslationResources() { Q_INIT_RESOURCE(mondoray_translations); }

namespace mondoray {

namespace {

// Kept for the program's lifetime: the application only holds pointers to installed translators.
QTranslator& ProgramTexts() {
  static QTranslator translator;
  return translator;
}

QTranslator& QtTexts() {
  static QTranslator translator;
  return translator;
}

}  // namespace

bool InstallUiLanguage(UiLanguage language) {
  InitTranslationResources();
  QCoreApplication::removeTranslator(&ProgramTexts());
  QCoreApplication::removeTranslator(&QtTexts());
  if (language == UiLanguage::German) {
    // Qt's dialogs (file dialog, message-box buttons) in German where the translation is installed.
    if (QtTexts().load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(&QtTexts());
    return true;
  }
  if (!ProgramTexts().load(QStringLiteral(":/translations/mondoray_en.qm"))) return false;
  QCoreApplication::installTranslator(&ProgramTexts());
  return true;
}

QString CoreText(const char* context, std::string_view text) {
  return QCoreApplication::translate(context, std::string(text).c_str());
}

}  // namespace mondoray
