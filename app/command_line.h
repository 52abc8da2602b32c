#pragma once
// The desktop program's command line: mondoray [--lang de|en] [--version] [--help] [FILE].
// It is read before the application is created, so that --version, --help and a wrong option
// need no display: Qt's own options (-platform, -style, ...) are passed over. It is read before
// the language is installed, too, so the messages about it are made afterwards.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "desktop/ui_language.h"

namespace mondoray {

struct WindowCommandLine {
  std::optional<QString> language;  // --lang's value as given ("" when it has none)
  bool help = false;
  bool version = false;
  QStringList files;      // the arguments that are not options, in order; "--" ends the options
  QString unknownOption;  // the first one, empty for none
};

// arguments: without the program's name.
WindowCommandLine ParseWindowCommandLine(const QStringList& arguments);
// Whether the run ends with what it prints (--help, --version, an unknown option): no window and
// so no display needed.
inline bool AnswersWithoutWindow(const WindowCommandLine& commandLine) {
  return commandLine.help || commandLine.version || !commandLine.unknownOption.isEmpty();
}

// --lang's language when it names one, else the environment's (env as for
// UiLanguageFromEnvironment).
UiLanguage WindowLanguage(const WindowCommandLine& commandLine,
                           const std::function<const char*(const char* name)>& env);

// In the installed language; empty when there is nothing to tell. A bad --lang value leaves the
// environment's choice in force, an unknown option ends the run.
QString BadLanguageMessage(const WindowCommandLine& commandLine);
QString UnknownOptionMessage(const WindowCommandLine& commandLine);
// The usage text of --help.
QString CommandLineHelp();

}  // namespace mondoray
