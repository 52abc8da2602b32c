/*
 * Parses the program's arguments by hand into a WindowCommandLine and builds the localized
 * messages and help text from the result. Qt's own options are recognised and skipped, so they
 * count neither as files nor as unknown options. The walk goes left to right once, and a "--"
 * turns every later argument into a file name. WindowLanguage and BadLanguageMessage both go
 * through ParseUiLanguage, so a --lang value it rejects falls back to the environment while the
 * message reports it.
 */
#include "app/command_line.h"

#include <QCoreApplication>

namespace mondoray {

namespace {

// Qt's own options, which the application takes out of the arguments when it is created, with one
// dash or two: those followed by a value, and the switches. Some only count on X11; the others
// platforms leave them, and they are passed over here all the same.
constexpr const char* kQtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                               "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                               "style", "stylesheet", "geometry", "title", "icon", "display",
                                               "name", "visual"};
constexpr const char* kQtSwitches[] = {"reverse", "testability", "widgetcount", "dograb", "nograb"};
constexpr const char* kQtOptionsWithEquals[] = {"style=", "stylesheet=", "qmljsdebugger="};

// How many arguments a Qt option at arguments[i] takes up; 0 when it is none.
qsizetype QtOptionLength(const QStringList& arguments, qsizetype i) {
  // Strips two dashes when there are two and one otherwise, so "--platform" and "-platform" both
  // become "platform".
  const QString name = arguments[i].mid(arguments[i].startsWith(QLatin1String("--")) ? 2 : 1);
  for (const char* option : kQtOptionsWithValue)
    if (name == QLatin1String(option)) return i + 1 < arguments.size() ? 2 : 1;
  for (const char* option : kQtSwitches)
    if (name == QLatin1String(option)) return 1;
  for (const char* option : kQtOptionsWithEquals)
    if (name.startsWith(QLatin1String(option))) return 1;
  return 0;
}

}  // namespace

WindowCommandLine ParseWindowCommandLine(const QStringList& arguments) {
  WindowCommandLine result;
  bool options = true;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // A lone "-" is a name like any other.
    if (!options || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
      result.files << argument;
    } else if (const qsizetype length = QtOptionLength(arguments, i); length > 0) {
      // One less than the length because the loop adds one more: for "-style fusion" the length is
      // 2 and i moves past both.
      i += length - 1;
    } else if (argument == QLatin1String("--")) {
      options = false;
    } else if (argument == QLatin1String("--lang")) {
      // A bare "--lang" at the end still sets the optional, to an empty string, which then goes
      // through ParseUiLanguage like any other value.
      result.language = i + 1 < arguments.size() ? arguments[++i] : QString();
    } else if (argument.startsWith(QLatin1String("--lang="))) {
      // 7 is the length of "--lang=".
      result.language = argument.mid(7);
    } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      result.help = true;
    } else if (argument == QLatin1String("--version")) {
      result.version = true;
    } else if (result.unknownOption.isEmpty()) {
      // Later unknown options are ignored, so only the first is reported.
      result.unknownOption = argument;
    }
  }
  return result;
}

UiLanguage WindowLanguage(const WindowCommandLine& commandLine,
                           const std::function<const char*(const char* name)>& env) {
  if (commandLine.language)
    if (const std::optional<UiLanguage> chosen = ParseUiLanguage(commandLine.language->toStdString())) return *chosen;
  return UiLanguageFromEnvironment(env);
}

QString BadLanguageMessage(const WindowCommandLine& commandLine) {
  // Empty when --lang is absent or names a language.
  if (!commandLine.language || ParseUiLanguage(commandLine.language->toStdString())) return {};
  // Translated under the "CommandLine" context, so the text comes out in the language installed
  // after parsing.
  return QCoreApplication::translate(
             "CommandLine",
             "mondoray: --lang „%1“ ist keine Sprache des Programms (de oder en); es gilt die Sprache der Umgebung.")
      .arg(*commandLine.language);
}

QString UnknownOptionMessage(const WindowCommandLine& commandLine) {
  if (commandLine.unknownOption.isEmpty()) return {};
  return QCoreApplication::translate("CommandLine", "mondoray: unbekannte Option „%1“ (mondoray --help zeigt die Optionen)")
      .arg(commandLine.unknownOption);
}

QString CommandLineHelp() {
  return QCoreApplication::translate("CommandLine",
                                     "Aufruf: mondoray [--lang de|en] [DATEI]\n"
                                     "Öffnet DATEI, wenn angegeben, und wandelt das Foto in ein Schwarzweißbild um.\n"
                                     "\n"
                                     "  --lang de|en  Sprache des Fensters für diesen Lauf; sonst nach LANGUAGE, LC_ALL,\n"
                                     "                LC_MESSAGES und LANG (Deutsch auch für C und POSIX)\n"
                                     "  --version     die Version ausgeben\n"
                                     "  --help        diese Hilfe ausgeben\n");
}

}  // namespace mondoray
