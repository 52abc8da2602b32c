// mondoray: the desktop program.

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/darkroom.h"
#include "app/dialogs.h"
#include "app/language.h"
#include "app/main_window.h"
#include "engine/global_settings.h"
#include "imagefiles/atomic_file.h"

namespace {

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  if (!text.endsWith(QLatin1Char('\n'))) std::fputc('\n', stream);
}

// The language first: every message from here on speaks it, Qt's own dialogs too.
void InstallLanguage(const mondoray::WindowCommandLine& commandLine) {
  if (!mondoray::InstallUiLanguage(mondoray::WindowLanguage(commandLine, [](const char* name) { return std::getenv(name); })))
    Print(stderr, QStringLiteral("mondoray: the English translation could not be loaded"));
  if (const QString bad = mondoray::BadLanguageMessage(commandLine); !bad.isEmpty()) Print(stderr, bad);
}

// --help, --version or a wrong option: answered by a core application, which needs no display
// (the GUI application aborts without one).
int AnswerWithoutWindow(int argc, char* argv[], const mondoray::WindowCommandLine& commandLine) {
  const QCoreApplication application(argc, argv);
  InstallLanguage(commandLine);
  if (const QString unknown = mondoray::UnknownOptionMessage(commandLine); !unknown.isEmpty()) {
    Print(stderr, unknown);
    return 2;
  }
  Print(stdout, commandLine.help ? mondoray::CommandLineHelp() : QStringLiteral("mondoray " MONDORAY_VERSION));
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  mondoray::RemoveTemporaryFilesOnSignals();
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const mondoray::WindowCommandLine commandLine = mondoray::ParseWindowCommandLine(arguments);
  if (mondoray::AnswersWithoutWindow(commandLine)) return AnswerWithoutWindow(argc, argv, commandLine);

  QApplication application(argc, argv);
  // The name only: a display name would be appended to every window title.
  QApplication::setApplicationName(QStringLiteral("mondoray"));
  QApplication::setApplicationVersion(QStringLiteral(MONDORAY_VERSION));
  InstallLanguage(commandLine);

  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/mondoray.svg")));
  mondoray::ApplyDarkroom(application);
  mondoray::QtDialogs dialogs;
  // An unusable pixel limit is told, not silently dropped; the built-in limit then holds.
  if (const QByteArray limit = qgetenv("MONDORAY_MAX_MEGAPIXELS"); !limit.isEmpty() && !mondoray::ParseMaxMegapixels(limit.toStdString()))
    dialogs.ShowMessage(nullptr, mondoray::kMessageCaption,
                        QCoreApplication::translate("main",
                                                    "MONDORAY_MAX_MEGAPIXELS ist „%1“, erwartet wird eine ganze Zahl "
                                                    "von 1 bis 1000000 (Megapixel). Es gilt die Grenze von %2 Megapixeln.")
                            .arg(QString::fromLocal8Bit(limit))
                            .arg(mondoray::Settings().maxPixels / 1'000'000));
  mondoray::MainWindow window(dialogs, commandLine.files);
  window.show();
  return QApplication::exec();
}
