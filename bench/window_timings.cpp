// The desktop window on a large photo: the time from the open command to the grey picture
// painted, a repaint at AutoFit once the smooth display is ready, the fast display of a new
// zoom, the peak memory of open and conversion, the memory of the idle window afterwards, and
// the black-and-white mix: from a slider move to the whole picture repainted, and a burst of
// moves, which is to make one render.
// Runs on Qt's offscreen platform unless another is set.
//   build/window_timings PHOTO [RUNS]     bench/window_vs_cli.sh compares it with mondoray-cli

#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/darkroom.h"
#include "app/dialogs.h"
#include "app/image_view.h"
#include "app/curve_control.h"
#include "app/curve_dialog.h"
#include "app/main_window.h"
#include "app/mix_dialog.h"
#include "app/optimize_dialog.h"
#include "app/track_bar.h"

namespace {

double Median(std::vector<double> values);

template <typename F>
double Milliseconds(F&& work);

// Measures the optimise dialog from inside its showing instead of waiting for a user.
class ReportingDialogs : public mondoray::QtDialogs {
 public:
  // Moves the blue slider of the mix dialog, each move as the user's hand makes it: the dialog's
  // request, the render of the whole picture from the colour stage, and the repaint.
  int ExecBeside(QDialog& dialog) override {
    auto* mix = dynamic_cast<mondoray::MixDialog*>(&dialog);
    if (!mix) return Exec(dialog);
    dialog.show();
    QApplication::processEvents();
    mondoray::TrackBar& blue = mix->Slider(5);
    std::vector<double> moves;
    for (int value : {-10, -25, -40, -55, -70, -85, -60, -35, -50, -40, -45}) {
      moves.push_back(Milliseconds([&] {
        blue.setValue(value);
        QApplication::processEvents();  // the coalescing timer's zero wait, then the render
        view->repaint();
      }));
    }
    mixMove = Median(moves);
    worstMixMove = *std::max_element(moves.begin(), moves.end());
    // Ten moves before the event loop runs again: one render of the last.
    int renders = 0;
    QObject counter;
    QObject::connect(mix, &mondoray::MixDialog::MixChanged, &counter, [&] { ++renders; });
    mixBurst = Milliseconds([&] {
      for (int value = -30; value < -20; ++value) blue.setValue(value);
      QApplication::processEvents();
      view->repaint();
    });
    burstRenders = renders;
    mix->Filter().setCurrentIndex(1);  // red
    QApplication::processEvents();
    dialog.hide();
    sinceCommand.start();
    return QDialog::Accepted;
  }

  int Exec(QDialog& dialog) override {
    if (auto* curves = dynamic_cast<mondoray::CurveDialog*>(&dialog)) return DragCurve(*curves);
    auto* optimize = dynamic_cast<mondoray::OptimizeDialog*>(&dialog);
    if (!optimize) return QDialog::Rejected;
    shown = sinceCommand.nsecsElapsed() / 1e6;
    dialog.show();
    QApplication::processEvents();
    std::vector<double> moves;
    for (int value : {7, 3, 9, 5, 2, 6}) {
      moves.push_back(Milliseconds([&] {
        optimize->Opacity().setValue(value);
        dialog.repaint();
      }));
    }
    move = Median(moves);
    worstMove = *std::max_element(moves.begin(), moves.end());
    dialog.hide();
    return QDialog::Rejected;
  }
  void ShowMessage(QWidget*, const QString&, const QString& text) override {
    std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
    ++messages;
  }
  // Drags a new point of the curve across the graph, each step as the user's mouse makes it:
  // the curve, its tables, the preview of the displayed pixels and both repaints.
  int DragCurve(mondoray::CurveDialog& dialog) {
    dialog.show();
    QApplication::processEvents();
    mondoray::CurveControl& control = dialog.Control();
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent event(type, at, control.mapToGlobal(at), button, held, Qt::NoModifier);
      QApplication::sendEvent(&control, &event);
    };
    send(QEvent::MouseButtonPress, {150, 150}, Qt::LeftButton, Qt::LeftButton);  // adds a point
    send(QEvent::MouseButtonRelease, {150, 150}, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, {150, 150}, Qt::LeftButton, Qt::LeftButton);  // grips it
    std::vector<double> steps;
    for (int y = 148; y > 60; y -= 4) {
      steps.push_back(Milliseconds([&] {
        send(QEvent::MouseMove, {150, double(y)}, Qt::NoButton, Qt::LeftButton);
        control.repaint();
        view->repaint();
      }));
    }
    send(QEvent::MouseButtonRelease, {150, 60}, Qt::LeftButton, Qt::NoButton);
    curveStep = Median(steps);
    worstCurveStep = *std::max_element(steps.begin(), steps.end());
    dialog.hide();
    sinceCommand.restart();
    return QDialog::Accepted;
  }

  int messages = 0;
  mondoray::ImageView* view = nullptr;
  double curveStep = 0, worstCurveStep = 0;
  QElapsedTimer sinceCommand;
  double shown = 0, move = 0, worstMove = 0;
  double mixMove = 0, worstMixMove = 0, mixBurst = 0;
  int burstRenders = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

template <typename F>
double Milliseconds(F&& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  mondoray::ApplyDarkroom(application);
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_timings PHOTO [RUNS]\n");
    return 2;
  }
  const QString photo = QFile::decodeName(argv[1]);
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;

  ReportingDialogs dialogs;
  mondoray::MainWindow window(dialogs, {});
  window.show();
  QApplication::processEvents();
  mondoray::ImageView& view = window.View();

  std::vector<double> open;
  for (int i = 0; i < runs; ++i) {
    open.push_back(Milliseconds([&] {
      window.OpenFile(photo);
      view.repaint();  // the grey picture on screen
    }));
  }
  if (dialogs.messages > 0) return 1;
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const mondoray::Bitmap& image = window.CurrentSession().Image();
  const double pixels = double(image.Width()) * image.Height();

  // The smooth display comes from a timer shortly after each change.
  const auto waitForSmooth = [&] {
    QElapsedTimer waited;
    waited.start();
    while (!view.SmoothReady() && waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  };
  const double smoothMs = Milliseconds([&] { view.MakeSmoothNow(); });
  std::vector<double> fitRepaint, zoomFast;
  for (int i = 0; i < 15; ++i) fitRepaint.push_back(Milliseconds([&] { view.repaint(); }));
  for (double zoom : {7.0, 9.0, 11.0, 13.0, 23.0, 33.0, 50.0, 100.0, 150.0}) {
    zoomFast.push_back(Milliseconds([&] {
      view.SetZoomPercent(zoom);
      view.repaint();
    }));
  }
  view.SetAutoFit(true);

  std::vector<std::string> optimise;
  for (auto [command, name] : {std::pair{mondoray::Command::ContrastEqualize, "Kontrast Korrektur"},
                               std::pair{mondoray::Command::DepthCorrection, "Tiefen Korrektur"},
                               std::pair{mondoray::Command::AutoEqualize, "Auto Equalize"},
                               std::pair{mondoray::Command::EdgeSharpen, "Schärfen"},
                               std::pair{mondoray::Command::WallisFilter, "Wallis Filter"}}) {
    dialogs.sinceCommand.start();
    window.Action(command)->trigger();
    char line[200];
    std::snprintf(line, sizeof line, "optimise dialog %-18s shown in %6.1f ms; a move repainted in %5.1f ms median, %5.1f ms worst",
                  name, dialogs.shown, dialogs.move, dialogs.worstMove);
    optimise.emplace_back(line);
  }

  dialogs.view = &view;
  view.SetAutoFit(true);
  QApplication::processEvents();
  window.Action(mondoray::Command::ToneCurve)->trigger();
  const double curveOk = dialogs.sinceCommand.nsecsElapsed() / 1e6;
  view.SetAutoFit(true);

  dialogs.sinceCommand.start();
  window.Action(mondoray::Command::GreyMix)->trigger();
  const double mixOk = dialogs.sinceCommand.nsecsElapsed() / 1e6;
  view.SetAutoFit(true);

  // At rest with an undo snapshot: a crop without a selection takes one and keeps the picture.
  window.Action(mondoray::Command::Select)->trigger();
  window.Action(mondoray::Command::Crop)->trigger();
  waitForSmooth();
  const long restKiB = ResidentKiB();
  const double pictureMB = double(image.RowLen()) * image.Height() / 1e6;
  const double displayMB = double(view.DisplayCopy().sizeInBytes()) / 1e6;

  std::printf("picture: %d x %d, %s\n", image.Width(), image.Height(),
              std::string(mondoray::PixelFormatName(image.Format())).c_str());
  std::printf("open to grey picture painted: %.1f ms (median of %d)\n", Median(open), runs);
  std::printf("smooth display at AutoFit made in %.1f ms\n", smoothMs);
  std::printf("repaint at AutoFit, smooth display ready: %.2f ms (median of 15)\n", Median(fitRepaint));
  std::printf("fast display of a new zoom: %.2f ms median, %.2f ms worst (9 zooms)\n", Median(zoomFast),
              *std::max_element(zoomFast.begin(), zoomFast.end()));
  std::printf("peak memory: %.1f MB, %.1f bytes per pixel\n", usage.ru_maxrss / 1024.0,
              usage.ru_maxrss * 1024.0 / pixels);
  std::printf("idle window: %.1f MB resident; picture %.1f MB + undo snapshot %.1f MB + display copy %.1f MB = %.1f MB\n",
              restKiB / 1024.0, pictureMB, pictureMB, displayMB, 2 * pictureMB + displayMB);
  for (const std::string& line : optimise) std::printf("%s\n", line.c_str());
  std::printf("tone curve: a drag step (curve, tables, preview, repaints) %.1f ms median, %.1f ms worst; "
              "\"Ok\" applied in %.1f ms\n", dialogs.curveStep, dialogs.worstCurveStep, curveOk);
  std::printf("black-and-white mix: a slider move to the whole picture repainted %.1f ms median, %.1f ms worst "
              "(11 moves); 10 moves at once %.1f ms with %d render(s); \"OK\" applied (remade with the curve replayed) "
              "in %.1f ms\n",
              dialogs.mixMove, dialogs.worstMixMove, dialogs.mixBurst, dialogs.burstRenders, mixOk);
  std::fflush(stdout);
  return 0;
}
