// A careless user for the desktop window: random commands, dialog answers, clicks, drags, keys,
// drops, hostile files and cancels, for a number of actions or minutes, checking after every one
// that nothing is left stuck. Meant for a sanitizer build (fuzz/monkey.sh); the tests run a short
// session of it. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
//
//   mondoray_window_monkey [--seed N] [--actions N] [--minutes M] [--quiet]

#include <sys/stat.h>
#include <sys/types.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/darkroom.h"
#include "app/dialogs.h"
#include "app/image_view.h"
#include "app/main_window.h"

namespace fs = std::filesystem;
using namespace mondoray;

namespace {

// Every random choice draws from this one generator. main seeds it and prints the seed.
std::mt19937_64 rng;

// Both bounds are inclusive.
int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool Chance(int percent) { return Random(0, 99) < percent; }
template <typename T>
const T& Pick(const std::vector<T>& items) {
  // Callers pass only non-empty lists.
  return items[static_cast<size_t>(Random(0, static_cast<int>(items.size()) - 1))];
}

bool quiet = false;
void Log(const std::string& text) {
  if (!quiet) std::printf("%s\n", text.c_str());
}

void Fail(const std::string& text) {
  // Flushes the logged actions to stdout before abort ends the process.
  std::fprintf(stderr, "window_monkey: %s\n", text.c_str());
  std::fflush(stdout);
  std::abort();
}

// The files a careless user opens: every sample, and damaged, mislabelled and odd paths.
std::vector<QString> MakeFiles(const fs::path& samples, const fs::path& scratch) {
  std::vector<QString> files;
  for (const auto& entry : fs::directory_iterator(samples)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    // Notes and colour profiles are skipped.
    if (name.ends_with(".md") || name.ends_with(".icc")) continue;
    files.push_back(QString::fromStdString(entry.path().string()));
    // The first half of it, under its own name.
    const auto size = static_cast<std::streamsize>(entry.file_size());
    std::vector<char> bytes(static_cast<size_t>(size));
    std::ifstream(entry.path(), std::ios::binary).read(bytes.data(), size);
    const fs::path cut = scratch / ("cut_" + name);
    // Writes the first half of the file, which gives a truncated copy of each sample.
    std::ofstream(cut, std::ios::binary).write(bytes.data(), size / 2);
    files.push_back(QString::fromStdString(cut.string()));
  }
  for (const char* name : {"noise.jpg", "noise.png", "noise.tif", "noise.heic", "noise.webp"}) {
    std::ofstream out(scratch / name, std::ios::binary);
    // Random bytes under image extensions.
    for (int i = 0; i < 5000; ++i) out.put(static_cast<char>(Random(0, 255)));
  }
  std::ofstream(scratch / "empty.jpg").close();
  // A directory with an image name.
  fs::create_directory(scratch / "folder.jpg");
  ::mkfifo((scratch / "pipe.jpg").c_str(), 0600);
  // missing.jpg is never created.
  for (const char* name : {"noise.jpg", "noise.png", "noise.tif", "noise.heic", "noise.webp", "empty.jpg", "folder.jpg",
                           "pipe.jpg", "missing.jpg"})
    files.push_back(QString::fromStdString((scratch / name).string()));
  return files;
}

// Pokes at whatever a widget offers: text, values, choices, clicks, keys, drags.
void Poke(QWidget& widget) {
  // The specific widget kinds are tested first. The mouse and key fallback runs only on widgets
  // larger than 4 pixels a side.
  if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
    static const std::vector<QString> texts = {"1", "2", "100", "640", "1000", "2400", "16000", "20000", "100000",
                                               "0", "-5", "abc", "1,000", "", "3.5"};
    edit->setText(Pick(texts));
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(&widget)) {
    slider->setValue(Random(slider->minimum(), slider->maximum()));
  } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
    if (combo->count() > 0) combo->setCurrentIndex(Random(0, combo->count() - 1));
  } else if (auto* check = qobject_cast<QCheckBox*>(&widget)) {
    check->toggle();
  } else if (widget.width() > 4 && widget.height() > 4) {
    // The points may fall up to 10 pixels outside the widget, so drags can start or end off it.
    const QPoint a(Random(-10, widget.width() + 10), Random(-10, widget.height() + 10));
    const QPoint b(Random(-10, widget.width() + 10), Random(-10, widget.height() + 10));
    switch (Random(0, 3)) {
      case 0:
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(&widget, b);
        // One drag in five is left without a release.
        if (Chance(80)) QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, b);
        break;
      case 1:
        QTest::mouseDClick(&widget, Qt::LeftButton, Qt::NoModifier, a);
        break;
      case 2: {
        static const std::vector<int> keys = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,    Qt::Key_Down,
                                              Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Delete, Qt::Key_Tab,
                                              Qt::Key_Space, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_A};
        QTest::keyClick(&widget, static_cast<Qt::Key>(Pick(keys)), Chance(30) ? Qt::ShiftModifier : Qt::NoModifier);
        break;
      }
      default:
        QTest::mouseClick(&widget, Chance(70) ? Qt::LeftButton : Qt::RightButton, Qt::NoModifier, a);
    }
  }
}

class MonkeyDialogs : public Dialogs {
 public:
  MonkeyDialogs(std::vector<QString> files, fs::path scratch) : files_(std::move(files)), scratch_(std::move(scratch)) {}

  std::optional<QString> OpenFileName(QWidget*, const QString&) override {
    // One call in ten acts as a cancelled file dialog.
    if (Chance(10)) return std::nullopt;
    return Pick(files_);
  }
  std::optional<QString> SaveFileName(QWidget*, const QString&, const QString&, bool& threeChannels) override {
    if (Chance(10)) return std::nullopt;
    if (Chance(30)) threeChannels = !threeChannels;
    // The names cover an upper-case extension, an unknown extension, no extension and a folder
    // that does not exist.
    static const std::vector<std::string> names = {"out.jpg", "out.JPEG", "out.tif", "out.png", "out.bmp", "out.pdf",
                                                   "out.webp", "out.xyz", "missing/out.jpg", "out"};
    return QString::fromStdString((scratch_ / "saved" / Pick(names)).string());
  }
  void ShowMessage(QWidget*, const QString&, const QString& text) override {
    ++messages;
    Log("  message: " + text.toStdString());
  }
  int Exec(QDialog& dialog) override {
    // Shown so that isVisible on its children reflects their real state before they are poked.
    dialog.show();
    QApplication::processEvents();
    const QList<QWidget*> children = dialog.findChildren<QWidget*>();
    for (int i = Random(0, 8); i > 0 && !children.isEmpty(); --i) {
      QWidget* child = children[Random(0, static_cast<int>(children.size()) - 1)];
      // The dialog's own buttons end it through the result below, not by a click.
      if (!child->isVisible() || (qobject_cast<QAbstractButton*>(child) && !qobject_cast<QCheckBox*>(child))) continue;
      Poke(*child);
      QApplication::processEvents();
    }
    dialog.hide();
    // The outcome is picked at random, unrelated to what was poked.
    return Chance(70) ? QDialog::Accepted : QDialog::Rejected;
  }
  bool OpenUrl(const QUrl&) override { return Chance(50); }

  int messages = 0;

 private:
  std::vector<QString> files_;
  fs::path scratch_;
};

// After every action: no work running, no wait cursor, no input blocked, a sane picture.
void CheckSettled(MainWindow& window, const std::string& action) {
  // A command that was cancelled or that failed still has to clear the busy state and the wait
  // cursor.
  if (window.Busy()) Fail(action + ": the window stayed busy");
  if (QApplication::overrideCursor()) Fail(action + ": the wait cursor stayed");
  if (window.CurrentSession().Loaded()) {
    const Bitmap& image = window.CurrentSession().Image();
    if (image.Width() < 1 || image.Height() < 1) Fail(action + ": a picture without pixels");
  }
}

// Asks to cancel the work running now, by Esc or the cancel button.
void Cancel(MainWindow& window) {
  if (Chance(50)) {
    QApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  } else if (auto* cancel = window.findChild<QToolButton*>(QStringLiteral("CancelButton")); cancel && cancel->isVisible()) {
    QTest::mouseClick(cancel, Qt::LeftButton);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // An explicit QT_QPA_PLATFORM is left as it is.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  uint64_t seed = std::random_device{}();
  // A negative count means the run is limited by minutes instead.
  long actions = -1;
  double minutes = 1.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    else if (arg == "--actions" && i + 1 < argc) actions = std::strtol(argv[++i], nullptr, 10);
    else if (arg == "--minutes" && i + 1 < argc) minutes = std::strtod(argv[++i], nullptr);
    else if (arg == "--quiet") quiet = true;
    else {
      std::fprintf(stderr, "usage: %s [--seed N] [--actions N] [--minutes M] [--quiet]\n", argv[0]);
      return 2;
    }
  }
  rng.seed(seed);
  std::printf("window_monkey: seed %llu\n", static_cast<unsigned long long>(seed));

  QApplication application(argc, argv);
  // A command may close the window, and the loop shows it again, so closing it must not end the
  // application.
  application.setQuitOnLastWindowClosed(false);
  ApplyDarkroom(application);

  // The process id keeps the scratch folders of parallel runs apart.
  const fs::path scratch = fs::temp_directory_path() / ("mondoray_monkey_" + std::to_string(::getpid()));
  fs::create_directories(scratch / "saved");
  MonkeyDialogs dialogs(MakeFiles(MONDORAY_SAMPLES_DIR, scratch), scratch);
  long done = 0, cancels = 0;
  {
    MainWindow window(dialogs, {});
    window.show();
    QApplication::processEvents();

    // Now and then the monkey cancels after a random moment; it always does when a command keeps
    // it waiting (a huge resize under the sanitizers would take minutes).
    QTimer cancelSoon, impatience;
    cancelSoon.setSingleShot(true);
    impatience.setSingleShot(true);
    // impatience is restarted for every action and stopped once the action's events are handled,
    // so it fires only when one action blocks for 3 s.
    impatience.setInterval(3000);
    for (QTimer* timer : {&cancelSoon, &impatience})
      QObject::connect(timer, &QTimer::timeout, &window, [&window] { Cancel(window); });

    QElapsedTimer clock;
    clock.start();
    const auto limit = static_cast<qint64>(minutes * 60'000);
    // With --actions the loop counts actions; without it the loop runs for the given minutes.
    while (actions >= 0 ? done < actions : clock.elapsed() < limit) {
      ++done;
      if (Chance(15)) {
        // cancelSoon fires 0 to 400 ms later, possibly while the next action is running.
        cancelSoon.start(Random(0, 400));
        ++cancels;
      }
      impatience.start();
      std::string action;
      const int kind = Random(0, 99);
      if (kind < 55) {
        // The program's commands, and now and then any other action (menus, tool-bar places).
        QList<QAction*> all = window.findChildren<QAction*>();
        QList<QAction*> commands;
        for (QAction* a : all)
          if (a->objectName().startsWith(QStringLiteral("ac"))) commands << a;
        // One time in ten, any action qualifies, including menu and tool-bar ones.
        if (commands.isEmpty() || Chance(10)) commands = all;
        QAction* command = commands[Random(0, static_cast<int>(commands.size()) - 1)];
        // Without a picture most commands are off: open one more often then.
        if (!window.CurrentSession().Loaded() && Chance(50))
          if (auto* open = window.findChild<QAction*>(QStringLiteral("openImage"))) command = open;
        action = "command " + command->objectName().toStdString() + " " + command->text().toStdString();
        Log(std::to_string(done) + " " + action);
        command->trigger();
      } else if (kind < 60) {
        QList<QMenu*> menus = window.findChildren<QMenu*>();
        // A pass with no menus still counts as an action but skips the check.
        if (menus.isEmpty()) continue;
        QMenu* menu = menus[Random(0, static_cast<int>(menus.size()) - 1)];
        action = "menu shows " + menu->title().toStdString();
        Log(std::to_string(done) + " " + action);
        // Emits the signals without opening the menu, which runs whatever slots prepare its
        // entries.
        emit menu->aboutToShow();
        emit menu->aboutToHide();
      } else if (kind < 85) {
        action = "poke the view";
        Log(std::to_string(done) + " " + action);
        Poke(window.View());
      } else if (kind < 90) {
        action = "wheel";
        Log(std::to_string(done) + " " + action);
        QWheelEvent wheel(QPointF(Random(0, 500), Random(0, 400)), QPointF(), QPoint(), QPoint(0, Chance(50) ? 120 : -120),
                          Qt::NoButton, Chance(30) ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window.View(), &wheel);
      } else if (kind < 95) {
        // A cancelled pick drops the root folder.
        const QString path = dialogs.OpenFileName(&window, {}).value_or(QStringLiteral("/"));
        action = "drop " + path.toStdString();
        Log(std::to_string(done) + " " + action);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
      } else {
        action = "resize the window";
        Log(std::to_string(done) + " " + action);
        window.resize(Random(200, 1400), Random(150, 1000));
      }
      QApplication::processEvents();
      impatience.stop();
      // The short wait lets timers fire between actions.
      if (Chance(5)) QTest::qWait(Random(0, 50));  // timers: the marching ants, queued drops
      if (!window.isVisible()) window.show();       // "Beenden" closed it
      if (Chance(3)) (void)window.grab();          // a full paint
      CheckSettled(window, action);
    }
    // Work a queued drop started runs to its end before the window goes.
    QTest::qWait(50);
    CheckSettled(window, "the end");
  }
  // An error_code overload is used so that a failed cleanup does not throw.
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  std::printf("window_monkey: %ld actions, %ld cancels asked, %d messages, nothing stuck\n", done, cancels,
              dialogs.messages);
  return 0;
}
