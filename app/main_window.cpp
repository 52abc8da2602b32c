#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWidgetAction>
#include <algorithm>

#include "app/about_box.h"
#include "app/curve_control.h"
#include "app/curve_dialog.h"
#include "app/grain_dialog.h"
#include "app/histogram_widget.h"
#include "app/image_view.h"
#include "app/language.h"
#include "app/mix_dialog.h"
#include "app/optimize_dialog.h"
#include "app/resize_dialog.h"
#include "app/tone_dialog.h"
#include "desktop/history_words.h"
#include "desktop/mix_choices.h"
#include "engine/histogram.h"
#include "shell/auto_convert.h"
#include "shell/edit_values.h"
#include "shell/file_names.h"
#include "shell/finish_preview.h"
#include "shell/mix_preview.h"
#include "shell/recipe.h"

// Outside any namespace, as Qt requires: the icons live in the library's resources.
static void InitResources() { Q_INIT_RESOURCE(mondoray); }

namespace mondoray {

namespace {

std::string Encode(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString Decode(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// path: a resource path; empty for no icon.
QIcon Glyph(std::string_view path) {
  if (path.empty()) return {};
  const QIcon glyph(Text(path));
  // The glyphs are light greys already, so the style's greyed-out version would look enabled:
  // a disabled command shows its glyph faded instead.
  QIcon icon;
  for (int size : {16, 20, 24, 32, 40, 48}) {
    const QPixmap normal = glyph.pixmap(QSize(size, size));
    icon.addPixmap(normal, QIcon::Normal);
    QPixmap faded(normal.size());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.3);
    painter.drawPixmap(0, 0, normal);
    painter.end();
    icon.addPixmap(faded, QIcon::Disabled);
  }
  return icon;
}

// An entry of the history panel: the pattern translated, its values and then its parts filled in.
QString HistoryText(const HistoryWords& words) {
  QStringList values;
  for (const std::string& value : words.values) values << QString::fromStdString(value);
  QStringList parts;
  for (const HistoryWords& part : words.parts) parts << HistoryText(part);
  if (!parts.isEmpty()) values << parts.join(QStringLiteral(", "));
  QString text = CoreText("History", words.pattern);
  for (const QString& value : values) text = text.arg(value);
  return text;
}

}  // namespace

MainWindow::MainWindow(Dialogs& dialogs, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), arguments_(std::move(arguments)) {
  InitResources();
  setWindowTitle(QStringLiteral("Mondoray 2.0"));
  setObjectName(QStringLiteral("fmMain"));
  setAcceptDrops(true);

  view_ = new ImageView(session_.View(), this);
  setCentralWidget(view_);
  connect(view_, &ImageView::ZoomChanged, this, [this] { UpdateActions(); });
  connect(view_, &ImageView::InsteadChanged, this, [this] { UpdateActions(); });
  session_.keepOriginal = true;  // for "Vorher"
  session_.keepColourStage = true;  // for "Schwarzweiß-Mischung…"
  connect(&busy_, &BusyState::Changed, this, [this](bool busy) {
    if (!busy) progress_->setValue(0);  // whether the work ended, failed or was cancelled
    UpdateActions();
    if (!busy && closeRequested_) QTimer::singleShot(0, this, &QWidget::close);
  });

  session_.processor.autoUndo = nullptr;
  // Operations report every row; the bar moves when the percentage does, and pending events
  // (repaints, Esc and the cancel button; the busy scope keeps other input out) run about once
  // a frame, not once a row, so that a cancel is seen within a frame or two.
  sinceEvents_.start();
  session_.processor.onProgress = [this](Processor&, int percent) {
    if (percent != progress_->value()) progress_->setValue(percent);
    if (sinceEvents_.elapsed() >= kEventInterval.count()) {
      QCoreApplication::processEvents();
      sinceEvents_.restart();
    }
  };
  session_.processor.onFinishWork = [this](Processor&) { progress_->setValue(0); };
  session_.afterLoad = [this](Processor& proc) { ConvertLoaded(proc); };

  about_ = new AboutBox(this);
  optimize_ = new OptimizeDialog(this);
  optimize_->OnError = [this](const QString& text) { ShowError(text); };
  resize_ = new ResizeDialog(this);
  curves_ = new CurveDialog(this);
  curves_->Control().OnChangeCurve = [this] { view_->update(); };
  mix_ = new MixDialog(this);
  grain_ = new GrainDialog(this);
  tone_ = new ToneDialog(this);

  BuildActions();
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();
  BuildHistoryPanel();
  UpdateActions();

  resize(860, 653);  // the whole tool bar fits, in German and English
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

MainWindow::~MainWindow() {
  // A shown panel is hidden as the window goes; the state it would then look at is gone.
  disconnect(historyPanel_, nullptr, this, nullptr);
  // The view hooks into the session's picture: it goes first, while the session still exists
  // (as a child it would go only after the session, in QWidget's destructor).
  delete view_;
  view_ = nullptr;
  session_.undo.Clear();
  session_.processor.onProgress = nullptr;
  session_.processor.onFinishWork = nullptr;
}

// --- building the window from the command table

// Each command's handler; every command of the table has one here.
std::map<Command, std::function<void()>> MainWindow::Handlers() {
  return {
      {Command::OpenImage, [this] { OpenImage(); }},
      {Command::SaveImage, [this] { SaveImage(); }},
      {Command::Close, [this] { close(); }},
      {Command::ZoomFit, [this] { ToggleAutoFit(); }},
      {Command::Undo, [this] { Undo(); }},
      {Command::About, [this] { ShowAbout(); }},
      {Command::Zoom100, [this] { ZoomOneToOne(); }},
      {Command::CheckForUpdates, [this] { ShowForUpdates(); }},
      {Command::Resize, [this] { Resize(); }},
      {Command::RotateLeft, [this] { Rotate(Command::RotateLeft); }},
      {Command::RotateRight, [this] { Rotate(Command::RotateRight); }},
      {Command::Select, [this] { ToggleSelection(); }},
      {Command::Crop, [this] { Crop(); }},
      {Command::ContrastEqualize, [this] { Optimize(FilterType::ContrastEqualize); }},
      {Command::DepthCorrection, [this] { Optimize(FilterType::DepthCorrection); }},
      {Command::AutoEqualize, [this] { Optimize(FilterType::AutoEqualize); }},
      {Command::EdgeSharpen, [this] { Optimize(FilterType::EdgeSharpen); }},
      {Command::WallisFilter, [this] { Optimize(FilterType::WallisFilter); }},
      {Command::ToneCurve, [this] { ToneCurve(); }},
      {Command::ShowOriginal, [this] { ToggleOriginal(); }},
      {Command::SaveRecipe, [this] { SaveRecipe(); }},
      {Command::ApplyRecipe, [this] { ApplyRecipe(); }},
      {Command::ShowHistory, [this] { ToggleHistory(); }},
      {Command::GreyMix, [this] { GreyMix(); }},
      {Command::FilmGrain, [this] { AddGrain(); }},
      {Command::Toning, [this] { TonePicture(); }},
  };
}

void MainWindow::BuildActions() {
  const std::map<Command, std::function<void()>> handlers = Handlers();
  for (const CommandInfo& info : Commands()) {
    auto* action = new QAction(Glyph(info.icon), CoreText("Commands", info.caption), this);
    action->setObjectName(Text(info.name));
    action->setToolTip(CoreText("Commands", info.hint));
    action->setCheckable(info.checkable);
    if (!info.shortcut.empty()) action->setShortcut(QKeySequence(Text(info.shortcut)));
    const std::function<void()>& handler = handlers.at(info.id);
    if (info.checkable) {
      // However the checked state changes (a click, the shortcut, a screen reader's toggle of the
      // button handed on in AddToolButton), an enabled command runs when it asks for another state
      // than the window's; UpdateActions setting it from the window's state asks for none.
      // Whatever the command did, or was not let do, the action then shows the window's state.
      connect(action, &QAction::toggled, this, [this, command = info.id, handler](bool checked) {
        const CommandState state = State();
        if (checked == CommandChecked(command, state)) return;
        if (CommandEnabled(command, state)) RunCommand(handler);
        UpdateActions();
      });
    } else {
      connect(action, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
    }
    actions_[info.id] = action;
  }
}

QMenu* MainWindow::BuildMenu(CommandContainer id) {
  auto* menu = new QMenu(CoreText("Commands", MenuInfoOf(id).title), this);
  for (const LayoutItem& item : Layout(id)) {
    switch (item.kind) {
      case LayoutItem::Kind::Separator:
        menu->addSeparator();
        break;
      case LayoutItem::Kind::Command:
        menu->addAction(Action(item.command));
        break;
      case LayoutItem::Kind::Menu:
        menu->addMenu(BuildMenu(item.menu));
        break;
    }
  }
  menus_[id] = menu;
  return menu;
}

void MainWindow::BuildMenus() {
  for (const LayoutItem& item : Layout(CommandContainer::MenuBar))
    if (item.kind == LayoutItem::Kind::Menu) menuBar()->addMenu(BuildMenu(item.menu));
}

namespace {

Qt::ToolButtonStyle QtButtonStyle(ButtonStyle style) {
  switch (style) {
    case ButtonStyle::IconOnly:
      return Qt::ToolButtonIconOnly;
    case ButtonStyle::TextOnly:
      return Qt::ToolButtonTextOnly;
    case ButtonStyle::TextBesideIcon:
      break;
  }
  return Qt::ToolButtonTextBesideIcon;
}

}  // namespace

QToolButton* MainWindow::AddToolButton(QAction* action, Qt::ToolButtonStyle style) {
  auto* button = new QToolButton(toolBar_);
  button->setDefaultAction(action);
  button->setToolButtonStyle(style);
  button->setFocusPolicy(Qt::TabFocus);
  button->setAccessibleName(action->text());
  // A screen reader's "Toggle" checks the button itself and passes its action by; handed on, it
  // runs the command as a click does (and the action's state, synced back, ends the round).
  if (action->isCheckable()) connect(button, &QToolButton::toggled, action, &QAction::setChecked);
  toolBar_->addWidget(button);
  return button;
}

// A tool-bar drop-down named after its menu.
QToolButton* MainWindow::AddDropDown(const MenuInfo& info, Qt::ToolButtonStyle style) {
  QMenu* menu = BuildMenu(info.id);
  auto* button = new QToolButton(toolBar_);
  button->setText(menu->title());
  button->setIcon(Glyph(info.icon));
  button->setMenu(menu);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(style);
  button->setFocusPolicy(Qt::TabFocus);
  button->setAccessibleName(menu->title());
  button->setObjectName(Text(info.title));  // the same in every language
  if (!info.hint.empty()) button->setToolTip(CoreText("Commands", info.hint));
  toolBar_->addWidget(button);
  return button;
}

void MainWindow::BuildToolBar() {
  toolBar_ = addToolBar(tr("Werkzeuge"));
  toolBar_->setObjectName(QStringLiteral("ToolBar"));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setIconSize(QSize(20, 20));
  toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
  toolBar_->toggleViewAction()->setEnabled(false);

  for (const LayoutItem& item : Layout(CommandContainer::ToolBar)) {
    switch (item.kind) {
      case LayoutItem::Kind::Separator:
        toolBar_->addSeparator();
        break;
      case LayoutItem::Kind::Command:
        AddToolButton(Action(item.command), QtButtonStyle(item.style));
        break;
      case LayoutItem::Kind::Menu:
        AddDropDown(MenuInfoOf(item.menu), QtButtonStyle(item.style));
        break;
    }
  }

  // The histogram of the current picture, computed each time the drop-down opens.
  QMenu* histogramMenu = menus_.at(CommandContainer::HistogramMenu);
  histogram_ = new HistogramWidget(histogramMenu);
  auto* histogramItem = new QWidgetAction(histogramMenu);
  histogramItem->setText(histogramMenu->title());
  histogramItem->setToolTip(histogramMenu->title());
  histogramItem->setDefaultWidget(histogram_);
  histogramMenu->addAction(histogramItem);
  connect(histogramMenu, &QMenu::aboutToShow, this, [this] {
    RunCommand([this] { histogram_->SetHistogram(ComputeHistogram(session_.Image())); });
  });

  // At the right end, after the table's items: the progress box.
  auto* spacer = new QWidget(toolBar_);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolBar_->addWidget(spacer);
  // The progress bar, and beside it the cancel button while a command runs for a while. They
  // share a fixed width (the bar gives way to the button), so the full tool bar keeps its size.
  auto* progressBox = new QWidget(toolBar_);
  progressBox->setFixedWidth(100);
  auto* progressRow = new QHBoxLayout(progressBox);
  progressRow->setContentsMargins(0, 0, 0, 0);
  progressRow->setSpacing(2);
  progress_ = new QProgressBar(progressBox);
  progress_->setObjectName(QStringLiteral("ProgressBar"));
  progress_->setAccessibleName(tr("Fortschritt"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(12);
  progressRow->addWidget(progress_);
  auto* cancel = new QToolButton(progressBox);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  cancel->setText(tr("Abbrechen"));
  cancel->setIcon(Glyph(":/icons/cancel.svg"));
  cancel->setToolButtonStyle(Qt::ToolButtonIconOnly);
  cancel->setAccessibleName(cancel->text());
  cancel->setToolTip(tr("Die laufende Arbeit abbrechen (Esc)"));
  cancel->setFocusPolicy(Qt::TabFocus);
  connect(cancel, &QToolButton::clicked, &busy_, &BusyState::RequestCancel);
  progressRow->addWidget(cancel);
  toolBar_->addWidget(progressBox);
  busy_.SetCancelButton(cancel, [cancel](bool visible) { cancel->setVisible(visible); });
}

void MainWindow::BuildStatusBar() {
  // The first panel says "Vorher" while the colour original is shown; the others stay empty.
  const int widths[] = {90, 500};
  for (int width : widths) {
    auto* panel = new QLabel(statusBar());
    panel->setFixedWidth(width);
    statusBar()->addWidget(panel);
    if (!originalPanel_) originalPanel_ = panel;
  }
  originalPanel_->setObjectName(QStringLiteral("OriginalPanel"));
  statusBar()->addWidget(new QLabel(statusBar()), 1);
  statusBar()->setSizeGripEnabled(false);
}

// "Verlauf": hidden until asked for, docked at the right; its close button unchecks the command.
// Enter or a double click on an entry goes back to the picture after it.
void MainWindow::BuildHistoryPanel() {
  historyPanel_ = new QDockWidget(tr("Verlauf"), this);
  historyPanel_->setObjectName(QStringLiteral("HistoryPanel"));
  historyPanel_->setAccessibleName(historyPanel_->windowTitle());
  historyPanel_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  historyList_ = new QListWidget(historyPanel_);
  historyList_->setObjectName(QStringLiteral("HistoryList"));
  historyList_->setAccessibleName(tr("Bearbeitungsschritte"));
  historyList_->setFocusPolicy(Qt::StrongFocus);
  historyList_->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(historyList_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    const int row = historyList_->row(item);
    RunCommand([this, row] { GoBackTo(row); });
  });
  historyPanel_->setWidget(historyList_);
  addDockWidget(Qt::RightDockWidgetArea, historyPanel_);
  historyPanel_->hide();
  connect(historyPanel_, &QDockWidget::visibilityChanged, this, [this] { UpdateActions(); });
}

void MainWindow::ShowHistoryEntries() {
  QStringList entries;
  for (const Edit& edit : session_.History()) entries << HistoryText(HistoryWordsOf(edit));
  QStringList shown;
  for (int i = 0; i < historyList_->count(); ++i) shown << historyList_->item(i)->text();
  if (shown == entries) return;
  historyList_->clear();
  historyList_->addItems(entries);
  // A long entry (a mix with many sliders) is read whole in its tool tip.
  for (int i = 0; i < historyList_->count(); ++i) historyList_->item(i)->setToolTip(entries[i]);
  historyList_->scrollToBottom();
}

CommandState MainWindow::State() const {
  return {.imageLoaded = ImageLoaded(),
          .busy = Busy(),
          .selecting = selecting_,
          .autoFit = view_->AutoFit(),
          .showingOriginal = view_->ShowingInstead(),
          .historyShown = historyPanel_ && !historyPanel_->isHidden(),
          .colourStageKept = session_.HasColourStage()};
}

void MainWindow::UpdateActions() {
  const CommandState state = State();
  if (originalPanel_) originalPanel_->setText(state.showingOriginal ? tr("Vorher") : QString());
  if (historyList_) ShowHistoryEntries();
  for (const auto& [command, action] : actions_) {
    action->setEnabled(CommandEnabled(command, state));
    if (action->isCheckable()) action->setChecked(CommandChecked(command, state));
  }
  // The drop-downs follow their items.
  for (QToolButton* button : toolBar_->findChildren<QToolButton*>())
    if (button->menu() && !button->defaultAction()) button->setEnabled(!Busy());
}

// --- running commands

template <typename F>
void MainWindow::RunCommand(F&& handler) noexcept {
  if (Busy()) return;
  try {
    handler();
  } catch (const OperationCancelled&) {
    // The user asked for it; the picture and the file are as they were.
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowError(tr("Unbekannter Fehler"));
  }
  UpdateActions();
}

void MainWindow::ShowError(const QString& text) {
  try {
    dialogs_.ShowMessage(this, kMessageCaption, text);
  } catch (...) {
    // Nothing more can be told; the program goes on.
  }
}

// --- open and save

void MainWindow::OpenImage() {
  const std::optional<QString> path = dialogs_.OpenFileName(this, Decode(session_.openDir));
  if (path) Open(*path);
}

void MainWindow::OpenFile(const QString& path) {
  RunCommand([&] { Open(path); });
}

void MainWindow::Open(const QString& path) {
  {
    BusyScope busy(busy_);
    progress_->setValue(0);
    session_.Open(Encode(path));  // commits the picture and runs ConvertLoaded, or changes nothing
  }
  // Damaged data the reader could still read whole: the picture is shown, and so is the damage.
  if (const std::string& warning = session_.fileInfo.loadWarning; !warning.empty())
    ShowError(path + QStringLiteral(": ") + QString::fromStdString(warning));
}

// The picture is loaded and committed: from here on the window shows it, whatever follows.
void MainWindow::ConvertLoaded(Processor& proc) {
  if (selecting_) ToggleSelection();
  view_->SetAutoFit(true);
  progress_->setValue(0);
  view_->repaint();
  QCoreApplication::processEvents();
  Conversion(proc, {.begin =
                        [this] {
                          view_->LockPaint();
                          view_->BeginRowCopies();
                        },
                    .end =
                        [this] {
                          view_->EndRowCopies();
                          view_->UnlockPaint();
                        },
                    .rowDone = [this](const Bitmap& picture, int y) { view_->CopyFinishedRow(picture, y); }},
             session_.Conversion());
}

void MainWindow::SaveImage() {
  // The session keeps the check box's choice for the saves after this one.
  WriteOptions& options = session_.writeOptions;
  bool threeChannels = options.channels == Channels::Rgb;
  const std::optional<QString> name = dialogs_.SaveFileName(this, Decode(session_.saveDir),
                                                            Decode(DefaultSaveName(session_.fileName)), threeChannels);
  if (!name) return;
  options.channels = threeChannels ? Channels::Rgb : Channels::Auto;
  BusyScope busy(busy_);
  // Encoders report no progress: the save runs beside the event loop so that Esc reaches it.
  RunBesideEvents(busy_.Cancel(), [&] { session_.Save(Encode(*name)); });
}

// The edits since the photo was opened, proposed as NAME.recipe beside it.
void MainWindow::SaveRecipe() {
  const QString photo = Decode(session_.fileName);
  const std::optional<QString> name = dialogs_.SaveRecipeName(
      this, Decode(session_.openDir), QFileInfo(photo).completeBaseName() + QStringLiteral(".recipe"));
  if (!name) return;
  BusyScope busy(busy_);
  Recipe::Of(session_.History()).Save(Encode(*name));
}

// The whole file is read and checked before the picture is touched; the replay is one command.
void MainWindow::ApplyRecipe() {
  const std::optional<QString> name = dialogs_.OpenRecipeName(this, Decode(session_.openDir));
  if (!name) return;
  BusyScope busy(busy_);
  const Recipe recipe = Recipe::Load(Encode(*name));
  session_.ApplyRecipe(recipe);
}

// --- view and edit commands

void MainWindow::ToggleAutoFit() {
  view_->SetAutoFit(!view_->AutoFit());
  view_->setFocus();
}

void MainWindow::ZoomOneToOne() { view_->SetZoomPercent(100.0); }

void MainWindow::Undo() {
  BusyScope busy(busy_);
  session_.Undo();
}

void MainWindow::Rotate(Command command) {
  BusyScope busy(busy_);
  session_.Rotate(CommandInfoOf(command).tag == 1 ? 1 : -1);
}

void MainWindow::ToggleSelection() {
  selecting_ = !selecting_;
  view_->SetSelectMode(selecting_);
}

void MainWindow::Crop() {
  {
    BusyScope busy(busy_);
    session_.Crop();
  }
  ToggleSelection();
}

void MainWindow::Resize() {
  const Bitmap& image = session_.Image();
  resize_->Prepare(image.Width(), image.Height());
  if (dialogs_.Exec(*resize_) == QDialog::Accepted) {
    const ResizeDialog::Choice choice = resize_->Chosen();
    {
      BusyScope busy(busy_);
      session_.Resize(choice.width, choice.height, choice.filter);
    }
    ZoomOneToOne();
  }
}

// The whole command, the preview's resampling included, runs in the busy scope; the dialog lets
// the user work in it meanwhile.
void MainWindow::Optimize(FilterType filter) {
  BusyScope busy(busy_);
  Bitmap preview = session_.FilterPreview();
  int result = QDialog::Rejected;
  {
    BusyDialogScope dialog(busy_);
    optimize_->Prepare(filter, std::move(preview));
    result = dialogs_.Exec(*optimize_);
  }
  optimize_->Release();
  if (result != QDialog::Accepted) return;

  view_->LockPaint();
  struct Unlock {
    ImageView* view;
    ~Unlock() { view->UnlockPaint(); }
  } unlock{view_};
  session_.ApplyFilter(filter, optimize_->OpacityPercent(), optimize_->ContrastStrength());
}

// The view shows the dialog's curve live while the dialog is open, from the identity on.
// "Vorher": the photo as opened, turned, cropped and resized like the picture, made when asked
// for and shown in its place until a second press or a change of the picture.
void MainWindow::ToggleOriginal() {
  if (view_->ShowingInstead()) {
    view_->ShowPicture();
    return;
  }
  Bitmap original;
  {
    BusyScope busy(busy_);
    original = session_.OriginalAsEdited();
  }
  if (!original.IsEmpty()) view_->ShowInstead(std::move(original));
}

void MainWindow::ToggleHistory() { historyPanel_->setVisible(historyPanel_->isHidden()); }

void MainWindow::GoBackTo(int row) {
  BusyScope busy(busy_);
  session_.GoBackTo(static_cast<size_t>(row) + 1);
}

void MainWindow::ToneCurve() {
  BusyScope busy(busy_);
  session_.ApplyCurve([this]() -> const ToneCurves* {
    curves_->Prepare();
    view_->SetCurvePreview(&curves_->Curves());
    struct Hide {
      ImageView* view;
      ~Hide() { view->SetCurvePreview(nullptr); }
    } hide{view_};
    BusyDialogScope interaction(busy_);
    return dialogs_.Exec(*curves_) == QDialog::Accepted ? &curves_->Curves() : nullptr;
  });
  view_->update();
}

// The dialog stays beside the window, whose view shows each mix on the whole picture, made again
// from the kept colour stage, and turns drags on the photo into slider moves; the window's
// commands stay off meanwhile. OK remakes the picture with the mix and replays the edits since.
void MainWindow::GreyMix() {
  BusyScope busy(busy_);
  view_->ShowPicture();  // the mix takes the view: "Vorher" ends, as with an edit
  const MixPreview preview(session_.ColourStageAsEdited());
  struct Restore {
    ImageView* view;
    ~Restore() {
      view->SetPicking(false);
      view->EndRendered();
    }
  } restore{view_};
  const auto render = [this, &preview] {
    const GreyMixSettings mix = mix_->Settings();
    if (!MixCanBeMade(mix)) return;
    MixCounts counts;
    view_->ShowRendered([&](uint8_t* rows, size_t stride) { counts = preview.Render(mix, rows, stride); });
    mix_->ShowCounts(counts);
  };
  // The edits after the conversion are made again on OK: the dialog says so.
  const bool replays = std::ranges::any_of(session_.History(), [](const Edit& edit) { return edit.kind != "mix"; });
  mix_->Prepare(session_.CurrentMix(), replays);
  render();
  view_->SetPicking(true);
  int result = QDialog::Rejected;
  {
    QObject connections;  // they end with the dialog
    connect(mix_, &MixDialog::MixChanged, &connections, [this, &render] {
      try {
        render();
      } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
      }
    });
    connect(view_, &ImageView::PickStarted, &connections, [this, &preview](QPoint pixel) {
      mix_->BeginDrag(preview.HueAt(pixel.x(), pixel.y()), preview.SaturationWeightAt(pixel.x(), pixel.y()));
    });
    connect(view_, &ImageView::PickDragged, &connections, [this](double up) { mix_->DragTo(up); });
    // Esc on the window ends the dialog as its own Esc does.
    QShortcut escape(QKeySequence(Qt::Key_Escape), this);
    connect(&escape, &QShortcut::activated, mix_, &QDialog::reject);
    BusyDialogScope interaction(busy_);
    result = dialogs_.ExecBeside(*mix_);
  }
  const GreyMixSettings chosen = mix_->Settings();
  if (result != QDialog::Accepted || chosen == session_.CurrentMix()) return;
  view_->LockPaint();
  struct Unlock {
    ImageView* view;
    ~Unlock() { view->UnlockPaint(); }
  } unlock{view_};
  session_.Apply(MixEditOf(chosen));
}

template <typename FinishDialog>
int MainWindow::PreviewBeside(FinishDialog& dialog, const std::function<void()>& render) {
  dialog.Prepare();
  render();
  QObject connections;  // they end with the dialog
  connect(&dialog, &FinishDialog::SettingsChanged, &connections, [this, &render] {
    try {
      render();
    } catch (const std::exception& e) {
      ShowError(QString::fromUtf8(e.what()));
    }
  });
  // Esc on the window ends the dialog as its own Esc does.
  QShortcut escape(QKeySequence(Qt::Key_Escape), this);
  connect(&escape, &QShortcut::activated, &dialog, &QDialog::reject);
  BusyDialogScope interaction(busy_);
  return dialogs_.ExecBeside(dialog);
}

void MainWindow::ApplyPreviewed(const Edit& edit) {
  view_->LockPaint();
  struct Unlock {
    ImageView* view;
    ~Unlock() { view->UnlockPaint(); }
  } unlock{view_};
  session_.Apply(edit);
}

// The finishing edits: the view shows, at any zoom, the picture with exactly the bytes the edit
// will give it (made whole, so that panning needs no render), each change rendered again; OK
// runs the edit as one command.
void MainWindow::AddGrain() {
  BusyScope busy(busy_);
  view_->ShowPicture();  // the preview takes the view: "Vorher" ends, as with an edit
  GrainPreview preview(session_.Image(), session_.View().ActiveSelection());
  struct Restore {
    ImageView* view;
    ~Restore() { view->EndRendered(); }
  } restore{view_};
  const int result = PreviewBeside(*grain_, [this, &preview] {
    const FilmGrainSettings grain = grain_->Settings();
    view_->ShowRendered([&](uint8_t* rows, size_t stride) { preview.Render(grain, rows, stride); }, !preview.Grey());
  });
  const FilmGrainSettings chosen = grain_->Settings();
  if (result == QDialog::Accepted && chosen.strength > 0) ApplyPreviewed(GrainEditOf(chosen));
}

void MainWindow::TonePicture() {
  BusyScope busy(busy_);
  view_->ShowPicture();
  const TonePreview preview(session_.Image(), session_.View().ActiveSelection());
  struct Restore {
    ImageView* view;
    ~Restore() { view->EndRendered(); }
  } restore{view_};
  const int result = PreviewBeside(*tone_, [this, &preview] {
    const ToneSettings tone = tone_->Settings();
    view_->ShowRendered([&](uint8_t* rows, size_t stride) { preview.Render(tone, rows, stride); }, true);
  });
  const ToneSettings chosen = tone_->Settings();
  if (result == QDialog::Accepted && !chosen.ChangesNothing()) ApplyPreviewed(ToneEditOf(chosen));
}

void MainWindow::ShowAbout() { dialogs_.Exec(*about_); }

// The project's page where the build names one; else the manual made from the README, beside the
// program in the build tree or with the installed documentation.
void MainWindow::ShowForUpdates() {
  QUrl address(QStringLiteral(MONDORAY_HOME_PAGE));
  if (address.isEmpty()) {
    const QDir programs(QCoreApplication::applicationDirPath());
    QString manual;
    for (const char* place : {MONDORAY_MANUAL_IN_BUILD, MONDORAY_MANUAL_INSTALLED})
      if (const QString path = QDir::cleanPath(programs.filePath(QString::fromUtf8(place))); QFileInfo(path).isFile()) {
        manual = path;
        break;
      }
    if (manual.isEmpty()) {
      ShowError(tr("Die Anleitung ist nicht installiert: %1")
                    .arg(QDir::cleanPath(programs.filePath(QStringLiteral(MONDORAY_MANUAL_INSTALLED)))));
      return;
    }
    address = QUrl::fromLocalFile(manual);
  }
  if (!dialogs_.OpenUrl(address))
    ShowError(tr("Es konnte kein Browser geöffnet werden. Die Adresse ist %1").arg(address.toString()));
}

// --- window events

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // Once, after the window is on screen: the first argument, opened as a dropped file is, so
  // that a path that cannot be opened is told.
  QTimer::singleShot(0, this, [this] {
    if (!arguments_.isEmpty()) OpenFile(arguments_.constFirst());
  });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (Busy()) {
    closeRequested_ = true;  // honoured when the running command ends
    if (mix_->isVisible()) mix_->reject();  // the mix dialog ends as cancelled
    for (QDialog* finish : {static_cast<QDialog*>(grain_), static_cast<QDialog*>(tone_)})
      if (finish->isVisible()) finish->reject();
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!Busy() && !urls.isEmpty() && urls.constFirst().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.constFirst().isLocalFile()) return;
  event->acceptProposedAction();
  const QString path = urls.constFirst().toLocalFile();
  // After the drop has finished: the source application is not kept waiting during the work.
  QTimer::singleShot(0, this, [this, path] { OpenFile(path); });
}

}  // namespace mondoray
