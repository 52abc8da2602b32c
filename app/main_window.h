#pragma once
// The main window: the one window of the program. It owns the editing session (picture, processor,
// undo store, file parameters and names), the view, the command actions built from the
// core's command table, and the dialogs; each command's handler shows what it needs and hands
// the edit to the session inside the busy scope. Every handler catches at its boundary: an
// exception never reaches Qt's event loop, the message is shown and the program goes on.

#include <QAction>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>

#include "app/busy_scope.h"
#include "app/dialogs.h"
#include "shell/auto_convert.h"
#include "desktop/commands.h"
#include "shell/filter_step.h"
#include "shell/session.h"

class QDockWidget;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QToolBar;
class QToolButton;

namespace mondoray {

class AboutBox;
class CurveDialog;
class GrainDialog;
class HistogramWidget;
class ImageView;
class MixDialog;
class OptimizeDialog;
class ResizeDialog;
class ToneDialog;

// The caption of every message the program shows.
inline const QString kMessageCaption = QStringLiteral("Mondoray 1.0");

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // arguments: the files named on the command line; the first one is opened when the window is
  // first shown, with a message when it cannot be.
  MainWindow(Dialogs& dialogs, QStringList arguments, QWidget* parent = nullptr);
  ~MainWindow() override;

  QAction* Action(Command command) const { return actions_.at(command); }
  // A picture is loaded and no command runs.
  bool ImageLoaded() const { return !Busy() && session_.Loaded(); }
  bool Busy() const { return busy_.Busy(); }
  Session& CurrentSession() { return session_; }
  ImageView& View() { return *view_; }
  QProgressBar& ProgressBar() { return *progress_; }
  HistogramWidget& Histogram() { return *histogram_; }
  QToolBar& ToolBar() { return *toolBar_; }
  ResizeDialog& Resizer() { return *resize_; }
  OptimizeDialog& Optimizer() { return *optimize_; }
  MixDialog& Mixer() { return *mix_; }
  GrainDialog& Graining() { return *grain_; }
  ToneDialog& Toning() { return *tone_; }
  QDockWidget& HistoryPanel() { return *historyPanel_; }
  QListWidget& HistoryList() { return *historyList_; }

  // Opens path as "Bild öffnen" does after its dialog: load, show the colour picture, convert.
  // A failure is shown as a message; nothing of the window's state is lost.
  void OpenFile(const QString& path);

  // The conversion every opened picture goes through, with the session's choices (tests put a
  // failing one in its place).
  std::function<void(Processor&, const ConversionHooks&, const ConversionChoices&)> Conversion = AutoConvert;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::map<Command, std::function<void()>> Handlers();
  void BuildActions();
  // The menu id with its items from the command table, sub-menus included.
  QMenu* BuildMenu(CommandContainer id);
  void BuildMenus();
  void BuildToolBar();
  void BuildStatusBar();
  void BuildHistoryPanel();
  // The panel lists the session's history in words; rebuilt only when it changed.
  void ShowHistoryEntries();
  QToolButton* AddToolButton(QAction* action, Qt::ToolButtonStyle style);
  QToolButton* AddDropDown(const MenuInfo& info, Qt::ToolButtonStyle style);
  // What the command table's rules look at, now.
  CommandState State() const;
  // Sets every action's enabled and checked state from the one rule table; runs after every
  // change of state.
  void UpdateActions();

  // Runs a handler unless a command is already running, and shows what it throws.
  template <typename F>
  void RunCommand(F&& handler) noexcept;
  void ShowError(const QString& text);

  void OpenImage();
  void Open(const QString& path);
  void ConvertLoaded(Processor& proc);
  void SaveImage();
  void SaveRecipe();
  void ApplyRecipe();
  void ToggleAutoFit();
  void ZoomOneToOne();
  void Undo();
  void Rotate(Command command);
  void ToggleSelection();
  void Crop();
  void Resize();
  void Optimize(FilterType filter);
  void ToneCurve();
  void GreyMix();
  void AddGrain();
  void TonePicture();
  // Shows dialog beside the window, render run at once and again for each change of its
  // settings, until it is closed; its result code. The caller ends the view's render.
  template <typename FinishDialog>
  int PreviewBeside(FinishDialog& dialog, const std::function<void()>& render);
  // Runs edit on the picture while the view keeps showing the preview, until the new picture.
  void ApplyPreviewed(const Edit& edit);
  void ToggleOriginal();
  void ToggleHistory();
  // An entry of the panel chosen (Enter or a double click): back to the picture after it.
  void GoBackTo(int row);
  void ShowAbout();
  void ShowForUpdates();

  Dialogs& dialogs_;
  QStringList arguments_;
  Session session_;
  ImageView* view_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* originalPanel_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  HistogramWidget* histogram_ = nullptr;
  ResizeDialog* resize_ = nullptr;
  AboutBox* about_ = nullptr;
  OptimizeDialog* optimize_ = nullptr;
  CurveDialog* curves_ = nullptr;
  MixDialog* mix_ = nullptr;
  GrainDialog* grain_ = nullptr;
  ToneDialog* tone_ = nullptr;
  QDockWidget* historyPanel_ = nullptr;
  QListWidget* historyList_ = nullptr;
  std::map<Command, QAction*> actions_;
  std::map<CommandContainer, QMenu*> menus_;

  static constexpr std::chrono::milliseconds kEventInterval{15};
  QElapsedTimer sinceEvents_;

  BusyState busy_;
  bool closeRequested_ = false;
  bool shown_ = false;
  bool selecting_ = false;
};

}  // namespace mondoray
