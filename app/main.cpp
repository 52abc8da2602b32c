// mondoray: the desktop program.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/darkroom.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "engine/global_settings.h"
#include "imagefiles/atomic_file.h"

int main(int argc, char* argv[]) {
  mondoray::RemoveTemporaryFilesOnSignals();
  QApplication application(argc, argv);
  // The name only: a display name would be appended to every window title.
  QApplication::setApplicationName(QStringLiteral("mondoray"));
  QApplication::setApplicationVersion(QStringLiteral(MONDORAY_VERSION));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/mondoray.svg")));
  mondoray::ApplyDarkroom(application);

  // The program speaks German; so do Qt's own dialogs where the translation is installed.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  mondoray::QtDialogs dialogs;
  // An unusable pixel limit is told, not silently dropped; the built-in limit then holds.
  if (const QByteArray limit = qgetenv("MONDORAY_MAX_MEGAPIXELS"); !limit.isEmpty() && !mondoray::ParseMaxMegapixels(limit.toStdString()))
    dialogs.ShowMessage(nullptr, mondoray::kMessageCaption,
                        QStringLiteral("MONDORAY_MAX_MEGAPIXELS ist „%1“, erwartet wird eine ganze Zahl von 1 bis 1000000 "
                                       "(Megapixel). Es gilt die Grenze von %2 Megapixeln.")
                            .arg(QString::fromLocal8Bit(limit))
                            .arg(mondoray::IEGlobalSettings().MaxPixels / 1'000'000));
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  mondoray::MainWindow window(dialogs, arguments);
  window.show();
  return QApplication::exec();
}
