#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/histogram_widget.h"
#include "app/image_view.h"
#include "app_fixture.h"
#include "engine/histogram.h"
#include "imagefiles/image_io.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::Sample;
using test::Settle;
namespace fs = std::filesystem;

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindow& Window(QStringList arguments = {}) {
    window = std::make_unique<MainWindow>(dialogs, arguments);
    return *window;
  }
  // Every action's enabled state, in the order of the command table.
  std::vector<bool> Enabled() const {
    std::vector<bool> enabled;
    for (const CommandInfo& info : Commands()) enabled.push_back(window->Action(info.id)->isEnabled());
    return enabled;
  }

  test::ScriptedDialogs dialogs;
  std::unique_ptr<MainWindow> window;
  test::ScratchDir scratch;
};

// Items of a menu as their texts, "|" for a separator.
QStringList Items(const QList<QAction*>& actions) {
  QStringList items;
  for (QAction* action : actions) items << (action->isSeparator() ? QStringLiteral("|") : action->text());
  return items;
}

TEST_F(MainWindowTest, MenusAndToolBarInTheirOrder) {
  MainWindow& w = Window();
  EXPECT_EQ(w.windowTitle(), "Mondoray 2.0");
  EXPECT_EQ(Items(w.menuBar()->actions()), (QStringList{"&Datei", "&Ansicht", "&Info"}));
  EXPECT_EQ(Items(w.menuBar()->actions()[0]->menu()->actions()), (QStringList{"Bild öffnen", "Speichern", "|", "Rezept speichern…", "Rezept anwenden…", "|", "Beenden"}));
  EXPECT_EQ(Items(w.menuBar()->actions()[1]->menu()->actions()), (QStringList{"Verlauf"}));
  EXPECT_EQ(Items(w.menuBar()->actions()[2]->menu()->actions()), (QStringList{"Nach Updates suchen", "Über"}));

  QStringList bar;
  QToolButton* optimise = nullptr;
  for (QAction* action : w.ToolBar().actions()) {
    if (action->isSeparator()) {
      bar << "|";
      continue;
    }
    QWidget* widget = w.ToolBar().widgetForAction(action);
    if (auto* button = qobject_cast<QToolButton*>(widget)) {
      bar << button->text();
      EXPECT_FALSE(button->accessibleName().isEmpty()) << button->text().toStdString();
      EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0) << button->text().toStdString();
      if (button->text() == "Optimieren") optimise = button;
    } else if (widget && widget->findChild<QProgressBar*>()) {
      bar << "progress";
    }
  }
  EXPECT_EQ(bar, (QStringList{"Bild öffnen", "Speichern", "|", "Optimieren", "|", "Rückgängig", "|", "Zoom Fit",
                              "Zoom 100%", "Histogramm", "Vorher", "|", "Auswahl", "Crop", "progress"}));
  ASSERT_NE(optimise, nullptr);
  EXPECT_EQ(Items(optimise->menu()->actions()),
            (QStringList{"Kontrast Korrektur", "Tiefen Korrektur", "Auto Equalize", "Wallis Filter", "|",
                         "Schwarzweiß-Mischung…", "Gradationskurve", "Filmkorn…", "Tonung…", "Schärfen",
                         "Größe ändern", "Drehen"}));
  EXPECT_EQ(Items(optimise->menu()->actions().last()->menu()->actions()), (QStringList{"Links drehen", "Rechts drehen"}));
  EXPECT_EQ(w.Action(Command::Undo)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
  EXPECT_EQ(w.Action(Command::Crop)->toolTip(), "Auswahl freistellen");
}

// Start, loaded, loaded with "Auswahl", and busy (seen from inside the conversion's progress).
TEST_F(MainWindowTest, EveryCommandIsEnabledByItsRuleInEveryState) {
  MainWindow& w = Window();
  //                          open save close fit  undo about 100% upd  resize rotL rotR sel  crop
  //                          then the five optimisations, the tone curve, "Vorher", the two recipe commands,
  //                          "Verlauf", the black-and-white mix, the grain and the toning
  const std::vector<bool> atStart{true,  false, true,  true,  false, true,  true,  true,  false, false, false, false,
                                  false, false, false, false, false, false, false, false, false, false, true,  false,
                                  false, false};
  const std::vector<bool> loaded{true, true, true, true, true, true, true, true, true, true, true, true,
                                 false, true, true, true, true, true, true, true, true, true, true, true, true, true};
  const std::vector<bool> selecting(loaded.size(), true);
  EXPECT_EQ(Enabled(), atStart);
  EXPECT_FALSE(w.Action(Command::ZoomFit)->isChecked());

  std::vector<bool> busy;
  bool sawBusy = false;
  QObject::connect(&w.ProgressBar(), &QProgressBar::valueChanged, [&](int value) {
    if (value > 0 && !sawBusy) {
      sawBusy = true;
      busy = Enabled();
      EXPECT_TRUE(w.Busy());
      EXPECT_FALSE(w.ImageLoaded());
      ASSERT_NE(QApplication::overrideCursor(), nullptr);
      EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
  });
  w.OpenFile(Sample("coffee_600x400.png"));
  EXPECT_EQ(busy, std::vector<bool>(atStart.size(), false));
  EXPECT_EQ(Enabled(), loaded);
  EXPECT_TRUE(w.ImageLoaded());
  EXPECT_TRUE(w.Action(Command::ZoomFit)->isChecked());  // opening fits the picture
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  w.Action(Command::Select)->trigger();
  EXPECT_TRUE(w.Action(Command::Select)->isChecked());
  EXPECT_EQ(Enabled(), selecting);
  w.Action(Command::Select)->trigger();
  EXPECT_FALSE(w.Action(Command::Select)->isChecked());
  EXPECT_EQ(Enabled(), loaded);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
}

// Gain/offset, depth correction and its blend, grey world and its blend, grey, contrast: seven
// runs of the bar up to 100 and back to 0; the picture on screen stays the colour one meanwhile.
TEST_F(MainWindowTest, OneConversionRunsTheBarSevenTimesAndShowsTheGreyPictureOnce) {
  MainWindow& w = Window();
  std::vector<int> values;
  QObject::connect(&w.ProgressBar(), &QProgressBar::valueChanged, [&](int value) {
    values.push_back(value);
    if (value > 0) {
      EXPECT_TRUE(w.View().PaintLocked());
    }
  });
  w.OpenFile(Sample("coffee_600x400.png"));
  int runs = 0, last = 0;
  for (int value : values) {
    if (value == 0 && last == 100) ++runs;
    if (value != 0) {
      EXPECT_GE(value, last == 100 ? 0 : last);
    }
    last = value;
  }
  EXPECT_EQ(runs, 7);
  EXPECT_EQ(values.back(), 0);
  EXPECT_FALSE(w.View().PaintLocked());
  // The display copy is the grey result.
  const QImage shown = w.View().DisplayCopy();
  ASSERT_EQ(shown.size(), QSize(600, 400));
  const QRgb pixel = shown.pixel(300, 200);
  EXPECT_EQ(qRed(pixel), qGreen(pixel));
  EXPECT_EQ(qGreen(pixel), qBlue(pixel));
}

void Drop(MainWindow& window, const QString& path) {
  window.show();
  Settle();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  Settle();
}

// The first argument opens once; one that cannot be opened gets the message a drop of it gets.
TEST_F(MainWindowTest, TheCommandLineOpensItsFirstFileOnceAndTellsWhatCannotBeOpened) {
  ASSERT_EQ(::mkfifo(scratch.Path("pipe.jpg").c_str(), 0600), 0);
  struct Case {
    QStringList arguments;
    bool opens;
    QString cause;  // of the one message, none when empty
  };
  const Case cases[] = {
      {{}, false, {}},
      {{Sample("no_such_file.png")}, false, "cannot open the file"},
      {{QString::fromStdString(test::SamplePath("")).chopped(1)}, false, "not a regular file (a folder)"},
      {{QString::fromStdString(scratch.Path("pipe.jpg"))}, false, "not a regular file (a named pipe)"},
      {{Sample("coffee_600x400.png"), Sample("canon_s40_480x360.jpg")}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    dialogs.messages.clear();
    MainWindow& w = Window(c.arguments);
    w.show();
    Settle();
    EXPECT_EQ(w.ImageLoaded(), c.opens);
    if (!c.cause.isEmpty()) {
      ASSERT_EQ(dialogs.messages.size(), 1);
      EXPECT_TRUE(dialogs.messages[0].startsWith(c.arguments[0] + ": " + c.cause)) << dialogs.messages[0].toStdString();
      const QStringList fromCommandLine = dialogs.messages;
      dialogs.messages.clear();
      Drop(Window(), c.arguments[0]);
      EXPECT_EQ(dialogs.messages, fromCommandLine);
      continue;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
    if (c.opens) {
      EXPECT_EQ(w.CurrentSession().Image().Width(), 600);
      w.CurrentSession().undo.Save(w.CurrentSession().Image());
      // Showing the window again (after a dialog, say) does not open it again.
      w.hide();
      w.show();
      Settle();
      EXPECT_TRUE(w.CurrentSession().undo.CanUndo());
    }
  }
}

TEST_F(MainWindowTest, AFailedOpenShowsOneMessageAndKeepsEverything) {
  MainWindow& w = Window();
  w.OpenFile(Sample("canon_s40_480x360.jpg"));
  ASSERT_TRUE(w.ImageLoaded());
  w.CurrentSession().undo.Save(w.CurrentSession().Image());
  const std::string fileName = w.CurrentSession().fileName;
  const int quality = w.CurrentSession().writeOptions.jpegQuality;
  const QImage shown = w.View().DisplayCopy();

  dialogs.openAnswer = Sample("jpeg_truncated_premature_end.jpg");
  w.Action(Command::OpenImage)->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains("jpeg_truncated_premature_end.jpg")) << dialogs.messages[0].toStdString();
  EXPECT_EQ(dialogs.captions[0], "Mondoray 1.0");
  EXPECT_TRUE(w.ImageLoaded());
  EXPECT_EQ(w.CurrentSession().fileName, fileName);
  EXPECT_EQ(w.CurrentSession().writeOptions.jpegQuality, quality);
  EXPECT_EQ(w.CurrentSession().Image().Width(), 480);
  EXPECT_TRUE(w.CurrentSession().undo.CanUndo());
  EXPECT_EQ(w.View().DisplayCopy(), shown);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(w.Action(Command::SaveImage)->isEnabled());
}

// Damaged but complete data: the picture opens, and the window tells of the damage.
TEST_F(MainWindowTest, DamagedDataOpensWithANotice) {
  std::ifstream in(test::SamplePath("canon_s40_480x360.jpg"), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t scan = 0;
  for (size_t i = 0; i + 3 < bytes.size(); ++i)
    if (uint8_t(bytes[i]) == 0xFF && uint8_t(bytes[i + 1]) == 0xDA)
      scan = i + 2 + (uint8_t(bytes[i + 2]) << 8 | uint8_t(bytes[i + 3]));
  const size_t at = scan + (bytes.size() - 2 - scan) * 9 / 10;
  for (size_t i = 0; i < 8; i += 2) {
    bytes[at + i] = char(0xFF);  // sixteen 1-bits: no Huffman code has them
    bytes[at + i + 1] = 0;
  }
  const std::string damaged = scratch.Path("damaged.jpg");
  std::ofstream(damaged, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  MainWindow& w = Window();
  w.OpenFile(QString::fromStdString(damaged));
  EXPECT_TRUE(w.ImageLoaded());
  EXPECT_EQ(w.CurrentSession().fileName, damaged);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains("damaged.jpg")) << dialogs.messages[0].toStdString();
  EXPECT_TRUE(dialogs.messages[0].contains("Huffman")) << dialogs.messages[0].toStdString();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, AConversionThatThrowsLeavesNothingStuck) {
  MainWindow& w = Window();
  // A first step, then a failure, keeping the hooks' contract as the real conversion does.
  w.Conversion = [](Processor& proc, const ConversionHooks& hooks, const ConversionChoices&) {
    hooks.begin();
    struct End {
      const ConversionHooks& hooks;
      ~End() { hooks.end(); }
    } end{hooks};
    GainOffsetStretch(proc);
    throw std::runtime_error("conversion step failed");
  };
  w.OpenFile(Sample("coffee_600x400.png"));
  ASSERT_EQ(dialogs.messages, QStringList{"conversion step failed"});
  EXPECT_TRUE(w.ImageLoaded());  // the loaded picture stays and can be worked on
  EXPECT_FALSE(w.Busy());
  EXPECT_FALSE(w.View().PaintLocked());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(w.CurrentSession().Image().Width(), 600);
  EXPECT_TRUE(w.Action(Command::SaveImage)->isEnabled());
  EXPECT_TRUE(w.Action(Command::OpenImage)->isEnabled());
}

// The cancel button appears once the work has run a moment, takes its click through the busy
// scope, and a cancelled open leaves the photo that was open before.
TEST_F(MainWindowTest, TheCancelButtonStopsAnOpenAndKeepsThePhotoBefore) {
  MainWindow& w = Window();
  w.show();
  w.OpenFile(Sample("coffee_600x400.png"));
  const std::string first = w.CurrentSession().fileName;
  Bitmap before;
  before.Assign(w.CurrentSession().Image());
  auto* cancel = w.findChild<QToolButton*>(QStringLiteral("CancelButton"));
  ASSERT_NE(cancel, nullptr);
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_EQ(cancel->accessibleName(), "Abbrechen");

  bool shown = false;
  w.Conversion = [&](Processor& proc, const ConversionHooks&, const ConversionChoices&) {
    for (int i = 0; i < 100 && !cancel->isVisible(); ++i) {
      Settle(10);
      proc.Progress(i % 100);
    }
    shown = cancel->isVisible();
    const QPoint centre = cancel->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, cancel->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, cancel->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(cancel, &press);
    QApplication::sendEvent(cancel, &release);
    proc.Progress(100);
    ADD_FAILURE() << "the work went on after the cancel";
  };
  w.OpenFile(Sample("canon_s40_480x360.jpg"));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_EQ(w.CurrentSession().fileName, first);
  EXPECT_TRUE(test::SamePixels(w.CurrentSession().Image(), before));
  EXPECT_FALSE(w.Busy());
  EXPECT_FALSE(w.View().PaintLocked());
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_EQ(w.ProgressBar().value(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The view hooks into the session's picture, so it must go while the session is still there:
// in the window's own destructor, not after the members, in QWidget's (where the window is no
// longer a MainWindow).
TEST(MainWindowLifetime, TheViewGoesBeforeTheSession) {
  test::ScriptedDialogs dialogs;
  auto* window = new MainWindow(dialogs, {});
  bool wentFirst = false;
  QObject::connect(&window->View(), &QObject::destroyed, [&wentFirst, window] {
    wentFirst = qobject_cast<MainWindow*>(static_cast<QObject*>(window)) != nullptr;
  });
  delete window;
  EXPECT_TRUE(wentFirst);
}

// The tool bar's button of that caption, or nullptr.
QToolButton* ToolButton(MainWindow& w, const QString& text) {
  for (QToolButton* b : w.ToolBar().findChildren<QToolButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Posts a left click on the middle of widget.
void PostClick(QWidget& widget) {
  const QPoint centre = widget.rect().center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QApplication::postEvent(&widget, new QMouseEvent(type, centre, widget.mapToGlobal(centre), Qt::LeftButton,
                                                     type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                     Qt::NoModifier));
}

// The window on screen with its "Bild öffnen" button, whose dialog would open a photo.
QToolButton* ShownWithAnOpenToClick(MainWindow& w, test::ScriptedDialogs& dialogs) {
  w.show();
  Settle();
  dialogs.openAnswer = Sample("canon_s40_480x360.jpg");
  return ToolButton(w, "Bild öffnen");
}

// While the conversion runs, commands, clicks, keys and a close request do nothing nested; the
// close takes effect when the work is done.
TEST_F(MainWindowTest, NothingNestsInsideTheWorkAndACloseWaitsForIt) {
  MainWindow& w = Window();
  QToolButton* openButton = ShownWithAnOpenToClick(w, dialogs);
  ASSERT_NE(openButton, nullptr);

  bool tried = false, closedInside = true;
  QObject::connect(&w.ProgressBar(), &QProgressBar::valueChanged, [&](int value) {
    if (value == 0 || tried) return;
    tried = true;
    w.Action(Command::OpenImage)->trigger();
    w.Action(Command::Close)->trigger();
    w.OpenFile(Sample("canon_s40_480x360.jpg"));
    closedInside = w.close();
    PostClick(*openButton);
    QApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier));
  });
  w.OpenFile(Sample("coffee_600x400.png"));
  EXPECT_TRUE(tried);
  EXPECT_FALSE(closedInside);
  EXPECT_EQ(dialogs.openCalls, 0);
  EXPECT_EQ(w.CurrentSession().fileName, test::SamplePath("coffee_600x400.png"));
  EXPECT_TRUE(w.ImageLoaded());
  EXPECT_TRUE(w.isVisible());
  Settle();
  EXPECT_EQ(dialogs.openCalls, 0);  // the swallowed click does not come back later
  EXPECT_FALSE(w.isVisible());      // the close request, honoured after the work
}

// A click given while the work runs, still queued when it ends, is swallowed with the rest
// rather than opening a dialog after the work.
TEST_F(MainWindowTest, InputQueuedAtTheEndOfTheWorkIsSwallowed) {
  MainWindow& w = Window();
  QToolButton* openButton = ShownWithAnOpenToClick(w, dialogs);
  ASSERT_NE(openButton, nullptr);
  w.Conversion = [&](Processor&, const ConversionHooks&, const ConversionChoices&) {
    PostClick(*openButton);
  };
  w.OpenFile(Sample("coffee_600x400.png"));
  Settle();
  EXPECT_EQ(dialogs.openCalls, 0);
}

TEST_F(MainWindowTest, SaveProposesTheNameAndFolderAndWritesTheFormatOfTheExtension) {
  MainWindow& w = Window();
  w.OpenFile(Sample("canon_s40_480x360.jpg"));
  dialogs.saveAnswer = QString::fromStdString(scratch.Path("result.tif"));
  w.Action(Command::SaveImage)->trigger();
  EXPECT_EQ(dialogs.proposedName, "canon_s40_480x360_bw.jpg");
  EXPECT_EQ(dialogs.saveFolder, QString::fromStdString(test::SamplePath("")));
  FileInfo params;
  Bitmap saved;
  LoadFromFileAuto(scratch.Path("result.tif"), saved, params);
  EXPECT_EQ(params.fileType, "TIFF");
  EXPECT_EQ(saved.Width(), 480);
  EXPECT_EQ(w.ProgressBar().value(), 0);

  // The next save proposes the folder saved to; a failed one keeps it and leaves nothing.
  dialogs.saveAnswer = QString::fromStdString(scratch.Path("no/such/folder/x.jpg"));
  w.Action(Command::SaveImage)->trigger();
  EXPECT_EQ(dialogs.saveFolder, QString::fromStdString(scratch.Path("")));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains("x.jpg")) << dialogs.messages[0].toStdString();
  dialogs.saveAnswer.reset();
  w.Action(Command::SaveImage)->trigger();
  EXPECT_EQ(dialogs.saveFolder, QString::fromStdString(scratch.Path("")));
  EXPECT_TRUE(w.ImageLoaded());
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.Dir()), fs::directory_iterator()), 1);
}

TEST_F(MainWindowTest, AFileDroppedOnTheWindowOpensLikeTheDialog) {
  MainWindow& w = Window();
  w.show();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Sample("canon_s40_480x360.jpg"))});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &drop);
  Settle();
  EXPECT_TRUE(w.ImageLoaded());
  EXPECT_EQ(w.CurrentSession().fileName, test::SamplePath("canon_s40_480x360.jpg"));
  EXPECT_EQ(w.CurrentSession().writeOptions.jpegQuality, 75);  // taken from the JPEG like any open
}

TEST_F(MainWindowTest, TheHistogramDropDownShowsTheCurrentPicture) {
  MainWindow& w = Window();
  w.OpenFile(Sample("coffee_600x400.png"));
  QToolButton* button = w.ToolBar().findChild<QToolButton*>("Histogramm");
  ASSERT_NE(button, nullptr);
  emit button->menu()->aboutToShow();
  const LevelHistogram expected = ComputeHistogram(w.CurrentSession().Image());
  EXPECT_EQ(w.Histogram().Histogram().pixels, 600u * 400u);
  EXPECT_EQ(w.Histogram().Histogram().gray, expected.gray);
  w.Action(Command::RotateLeft)->trigger();
  w.CurrentSession().processor.Picture().Fill(0.0);
  emit button->menu()->aboutToShow();
  EXPECT_EQ(w.Histogram().Histogram().gray[0], 600u * 400u);
}

}  // namespace
}  // namespace mondoray
