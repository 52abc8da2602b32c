// "Filmkorn…" and "Tonung…": the dialogs as keyboard and screen-reader users meet them, the live
// preview against the saved file (at 100 % the view shows exactly the saved pixels), OK against
// convert --grain and --tone, Cancel and undo.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <set>

#include "app/grain_dialog.h"
#include "app/image_view.h"
#include "app/main_window.h"
#include "app/tone_dialog.h"
#include "app/track_bar.h"
#include "app_fixture.h"
#include "desktop/tone_choices.h"
#include "imagefiles/image_io.h"

namespace mondoray {
namespace {

using test::Settle;

// Larger than the view at 100 %, so that only a part of it is on screen.
constexpr int kWidth = 1500, kHeight = 1100;

// The pixel of a picture as red, green, blue.
QRgb PixelOf(const Bitmap& picture, int x, int y) {
  if (picture.Format() == PixelFormat::Grey8) {
    const int g = picture.GetScanLine(y)[x];
    return qRgb(g, g, g);
  }
  const Rgb c = picture.RGBRow(y)[x];
  return qRgb(c.r, c.g, c.b);
}

// The pixels of crop where the view's display copy differs from the picture.
int Differences(const QImage& shown, const Bitmap& picture, const QRect& crop) {
  int differences = 0;
  for (int y = crop.top(); y <= crop.bottom(); ++y)
    for (int x = crop.left(); x <= crop.right(); ++x) differences += shown.pixel(x, y) != PixelOf(picture, x, y);
  return differences;
}

class FinishCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bitmap photo;
    test::MakeRGB(photo, kWidth, kHeight, [](int x, int y) {
      return Rgb{.b = static_cast<uint8_t>(40 + (x * 7 + y * 3) % 180), .g = static_cast<uint8_t>(y * 255 / kHeight),
                 .r = static_cast<uint8_t>(x * 255 / kWidth)};
    });
    SaveToFile(photo_, photo, FileInfo{}, WriteOptions{});
    window.show();
    window.OpenFile(QString::fromStdString(photo_));
    ASSERT_TRUE(window.ImageLoaded());
    Settle();
  }
  Bitmap& Image() { return window.CurrentSession().Image(); }
  void Trigger(Command command) { window.Action(command)->trigger(); }
  // Runs command; inside, work runs on its dialog, which returns its result code.
  void Finish(Command command, const std::function<int(QDialog&)>& work) {
    dialogs.onExec = work;
    Trigger(command);
    dialogs.onExec = nullptr;
  }

  test::ScratchDir scratch;
  const std::string photo_ = scratch.Path("photo.png");
  test::ScriptedDialogs dialogs;
  MainWindow window{dialogs, {}};
};

TEST_F(FinishCommandTest, EveryControlIsReachedByTabAndNamedForScreenReaders) {
  const struct Case {
    Command command;
    const char* title;
    size_t controls;  // lists, boxes, sliders, buttons
  } cases[] = {
      {Command::FilmGrain, "Filmkorn", 1u + 2u + 1u + 2u},
      {Command::Toning, "Tonung", 1u + 4u + 2u + 2u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_TRUE(window.Action(c.command)->isEnabled());
    Finish(c.command, [&](QDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), c.title);
      EXPECT_FALSE(dialog.isModal());  // the view is zoomed and panned beside it
      dialog.show();
      // The offscreen platform may hand the activation over late.
      for (int i = 0; i < 100 && QApplication::activeWindow() != &dialog; ++i) {
        dialog.activateWindow();
        Settle(5);
      }
      EXPECT_EQ(QApplication::activeWindow(), &dialog);
      std::set<QWidget*> controls, labelled;
      for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
            qobject_cast<QSlider*>(widget) || qobject_cast<QAbstractButton*>(widget))
          controls.insert(widget);
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) labelled.insert(label->buddy());
      }
      EXPECT_EQ(controls.size(), c.controls);
      // Tab from the focus the dialog starts with, round the dialog: every control once.
      std::set<QWidget*> reached;
      for (size_t i = 0; i < 2 * controls.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        while (focus && !controls.contains(focus)) focus = focus->parentWidget();  // a spin box's edit
        EXPECT_NE(focus, nullptr);
        reached.insert(focus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      }
      EXPECT_EQ(reached, controls);
      std::set<QString> names;
      for (QWidget* control : controls) {
        const QString name = QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << control->metaObject()->className();
        EXPECT_TRUE(names.insert(name).second) << name.toStdString();  // each told apart
        if (!qobject_cast<QAbstractButton*>(control)) {
          EXPECT_TRUE(labelled.contains(control)) << name.toStdString();
        }
      }
      dialog.hide();
      return static_cast<int>(QDialog::Rejected);
    });
  }
  EXPECT_TRUE(window.CurrentSession().History().empty());
}

// The preview shown while a dialog is open is the picture OK makes, at 100 % on screen too; OK
// gives the bytes of convert --grain / --tone, one history entry each, and one undo takes it back.
// A grained grey picture is saved with one channel, a toned one in colour.
TEST_F(FinishCommandTest, OkMakesThePictureShownLikeTheCommandLine) {
  struct Step {
    Command command;
    std::function<void(QDialog&)> choose;
  };
  const auto grain = [](double size, int strength, int bias, int seed) {
    return Step{Command::FilmGrain, [=](QDialog& dialog) {
                  auto& d = dynamic_cast<GrainDialog&>(dialog);
                  d.Size().setValue(size);
                  d.Strength().setValue(strength);
                  d.Bias().setValue(bias);
                  d.Seed().setValue(seed);
                }};
  };
  const struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<std::string> options;
    QStringList words;
    PixelFormat saved;
  } cases[] = {
      {"grain", {grain(1.2, 35, 50, 0)}, {"--grain", "size=1.2,strength=35"}, {"Filmkorn 35 %"}, PixelFormat::Grey8},
      {"grain with a seed, no bias", {grain(3, 80, 0, 7)}, {"--grain", "size=3,strength=80,bias=0,seed=7"},
       {"Filmkorn 80 %"}, PixelFormat::Grey8},
      {"selenium at 60 %",
       {{Command::Toning,
         [](QDialog& dialog) {
           auto& d = dynamic_cast<ToneDialog&>(dialog);
           d.Preset().setCurrentIndex(TonePresetIndex("selenium"));
           d.Strength().setValue(60);
         }}},
       {"--tone", "preset=selenium,strength=60"}, {"Tonung 60 %"}, PixelFormat::Rgb24},
      {"grain, then free colours",
       {grain(1, 40, 50, 0),
        {Command::Toning,
         [](QDialog& dialog) {
           auto& d = dynamic_cast<ToneDialog&>(dialog);
           d.Hue(ToneDialog::Shadows).setValue(30);
           d.Saturation(ToneDialog::Shadows).setValue(40);
           d.Hue(ToneDialog::Highlights).setValue(210);
           d.Saturation(ToneDialog::Highlights).setValue(20);
           d.Balance().setValue(-20);
           d.Strength().setValue(80);
           EXPECT_EQ(d.Preset().currentIndex(), TonePresetIndex(""));  // "Eigene"
         }}},
       {"--tone", "shadows=30:40,highlights=210:20,balance=-20,strength=80", "--grain", "strength=40"},
       {"Filmkorn 40 %", "Tonung 80 %"}, PixelFormat::Rgb24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window.OpenFile(QString::fromStdString(photo_));
    Trigger(Command::Zoom100);
    Bitmap beforeLast;
    QImage shown;
    QRect onScreen;
    std::vector<QRgb> painted;
    for (const Step& step : c.steps) {
      beforeLast = test::Copy(Image());
      Finish(step.command, [&](QDialog& dialog) {
        ImageView& view = window.View();
        EXPECT_TRUE(view.ShowingRendered());
        EXPECT_FALSE(window.Action(Command::Undo)->isEnabled());  // the window's commands wait
        const QSignalSpy renders(&dialog, SIGNAL(SettingsChanged()));
        step.choose(dialog);
        Settle();
        EXPECT_EQ(renders.count(), 1);  // the changes made at once, rendered once
        shown = view.DisplayCopy().copy();
        // The part of the picture on screen, clear of the scroll bars, and its painted pixels.
        const QPoint first = view.ImagePixelAt(QPointF(0.5, 0.5));
        const QPoint last = view.ImagePixelAt(QPointF(view.width() - 30.5, view.height() - 30.5));
        onScreen = QRect(first, last);
        EXPECT_GT(onScreen.width(), 300);
        EXPECT_LT(onScreen.width(), kWidth - 100);
        const QImage grabbed = view.grab().toImage();
        painted.clear();
        for (int y = 0; y < view.height() - 30; y += 7)
          for (int x = 0; x < view.width() - 30; x += 5) painted.push_back(grabbed.pixel(x, y));
        if (auto* tone = dynamic_cast<ToneDialog*>(&dialog)) {
          // The ramp shows what each grey of the picture becomes.
          for (const QPoint p : {QPoint(0, 0), QPoint(700, 500), QPoint(kWidth - 1, kHeight - 1)}) {
            const Rgb ramp = tone->RampColours()[qRed(PixelOf(beforeLast, p.x(), p.y()))];
            EXPECT_EQ(shown.pixel(p), qRgb(ramp.r, ramp.g, ramp.b));
          }
        }
        return static_cast<int>(QDialog::Accepted);
      });
      ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
    }
    EXPECT_FALSE(window.View().ShowingRendered());
    EXPECT_EQ(Differences(shown, Image(), QRect(0, 0, kWidth, kHeight)), 0);

    const std::string fromWindow = scratch.Path("window.png"), fromCli = scratch.Path("cli.png");
    dialogs.saveAnswer = QString::fromStdString(fromWindow);
    Trigger(Command::SaveImage);
    std::vector<std::string> args{"convert", photo_, "-o", fromCli, "--overwrite"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::CliResult r = test::RunCliProgram(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string windowBytes = test::ReadText(fromWindow), cliBytes = test::ReadText(fromCli);
    ASSERT_FALSE(windowBytes.empty());
    EXPECT_TRUE(windowBytes == cliBytes) << windowBytes.size() << " against " << cliBytes.size() << " bytes";

    // At 100 % the view showed exactly the saved pixels: its display copy and what it painted.
    const Bitmap saved = test::LoadImage(fromWindow);
    EXPECT_EQ(saved.Format(), c.saved);
    EXPECT_EQ(Differences(shown, saved, onScreen), 0);
    std::vector<QRgb> savedOnScreen;
    for (int y = 0; y < window.View().height() - 30; y += 7)
      for (int x = 0; x < window.View().width() - 30; x += 5) {
        const QPoint p = window.View().ImagePixelAt(QPointF(x + 0.5, y + 0.5));
        savedOnScreen.push_back(PixelOf(saved, p.x(), p.y()));
      }
    EXPECT_TRUE(painted == savedOnScreen);

    QStringList entries;
    for (int i = 0; i < window.HistoryList().count(); ++i) entries << window.HistoryList().item(i)->text();
    EXPECT_EQ(entries, c.words);
    Trigger(Command::Undo);
    EXPECT_TRUE(test::SamePixels(Image(), beforeLast));
    EXPECT_EQ(window.CurrentSession().History().size(), c.steps.size() - 1);
  }
}

// Cancelled in any way, or OK with nothing to do: the view shows the picture again, and the
// picture, history and undo store are as they were.
TEST_F(FinishCommandTest, CancelChangesNothing) {
  const auto changeSomething = [](QDialog& dialog) {
    if (auto* grain = dynamic_cast<GrainDialog*>(&dialog)) grain->Strength().setValue(90);
    if (auto* tone = dynamic_cast<ToneDialog*>(&dialog)) tone->Preset().setCurrentIndex(TonePresetIndex("cyanotype"));
  };
  const struct Case {
    const char* what;
    std::function<int(QDialog&)> end;  // the dialog's result
  } ends[] = {
      {"Abbrechen",
       [](QDialog& dialog) {
         dialog.findChildren<QPushButton*>().last()->click();
         return dialog.result();
       }},
      {"Esc in the dialog",
       [](QDialog& dialog) {
         QTest::keyClick(&dialog, Qt::Key_Escape);
         return dialog.result();
       }},
      {"Esc on the window",
       [this](QDialog& dialog) {
         window.activateWindow();
         EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
         QTest::keyClick(&window, Qt::Key_Escape);
         return dialog.result();
       }},
      {"OK at strength 0",
       [](QDialog& dialog) {
         if (auto* grain = dynamic_cast<GrainDialog*>(&dialog)) grain->Strength().setValue(0);
         if (auto* tone = dynamic_cast<ToneDialog*>(&dialog)) tone->Strength().setValue(0);
         return static_cast<int>(QDialog::Accepted);
       }},
  };
  Trigger(Command::RotateLeft);  // something for the undo store to hold
  const Bitmap before = test::Copy(Image());
  for (const Command command : {Command::FilmGrain, Command::Toning}) {
    for (const Case& c : ends) {
      SCOPED_TRACE(std::string(CommandInfoOf(command).name) + ", " + c.what);
      Finish(command, [&](QDialog& dialog) {
        dialog.show();
        changeSomething(dialog);
        Settle();
        EXPECT_GT(Differences(window.View().DisplayCopy(), Image(), QRect(0, 0, 300, 300)), 0);
        const int result = c.end(dialog);
        dialog.hide();
        return result;
      });
      EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
      EXPECT_FALSE(window.View().ShowingRendered());
      EXPECT_EQ(Differences(window.View().DisplayCopy(), Image(), QRect(0, 0, Image().Width(), Image().Height())), 0);
      EXPECT_TRUE(test::SamePixels(Image(), before));
      EXPECT_EQ(window.CurrentSession().History(), std::vector<Edit>{ParseEdit("rotate=90")});
    }
  }
  Trigger(Command::Undo);
  EXPECT_EQ(Image().Width(), kWidth);  // the turn, still in the store
}

}  // namespace
}  // namespace mondoray
