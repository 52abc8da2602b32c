// "Schwarzweiß-Mischung…": the dialog as keyboard and screen-reader users meet it, the live
// render of the whole picture, drags on the photo, and OK, Cancel and undo; the window and
// convert --mix write the same bytes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>

#include "app/image_view.h"
#include "app/main_window.h"
#include "app/mix_dialog.h"
#include "app/track_bar.h"
#include "app_fixture.h"
#include "desktop/mix_choices.h"
#include "imagefiles/image_io.h"
#include "shell/edit_values.h"

namespace mondoray {
namespace {

using test::Settle;

enum Colour { Red, Orange, Yellow, Green, Aqua, Blue, Purple, Magenta };

// The grey levels of a picture whose pixels are all grey, row after row.
std::vector<uint8_t> Levels(const Bitmap& picture) {
  std::vector<uint8_t> levels;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      levels.push_back(picture.Format() == PixelFormat::Grey8 ? picture.GetScanLine(y)[x] : picture.RGBRow(y)[x].r);
  return levels;
}

std::vector<uint8_t> Levels(const QImage& shown) {
  EXPECT_EQ(shown.format(), QImage::Format_Grayscale8);
  std::vector<uint8_t> levels;
  for (int y = 0; y < shown.height(); ++y)
    levels.insert(levels.end(), shown.constScanLine(y), shown.constScanLine(y) + shown.width());
  return levels;
}

// The mean level of the view's render over a rectangle of the picture.
double MeanShown(const QImage& shown, const QRect& area) {
  double sum = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) sum += shown.constScanLine(y)[x];
  return sum / (area.width() * area.height());
}

QStringList Entries(QListWidget& list) {
  QStringList entries;
  for (int i = 0; i < list.count(); ++i) entries << list.item(i)->text();
  return entries;
}

// A landscape: a blue sky over a red roof at the left and green trees at the right.
constexpr int kWidth = 240, kHeight = 160;
const QRect kSky(80, 10, 80, 50), kRoof(20, 115, 60, 30);

class MixCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bitmap photo;
    test::MakeRGB(photo, kWidth, kHeight, [](int x, int y) {
      if (y < 96) return Rgb{.b = 215, .g = static_cast<uint8_t>(120 + y * 2 / 3), .r = static_cast<uint8_t>(70 + y)};
      return x < kWidth / 2 ? Rgb{.b = 40, .g = 55, .r = 190} : Rgb{.b = 45, .g = 125, .r = 50};
    });
    SaveToFile(photo_, photo, FileInfo{}, WriteOptions{});
    window.OpenFile(QString::fromStdString(photo_));
    ASSERT_TRUE(window.ImageLoaded());
  }
  Bitmap& Image() { return window.CurrentSession().Image(); }
  void Trigger(Command command) { window.Action(command)->trigger(); }
  // Opens the dialog; inside it, work runs on the dialog, which returns its result code.
  void Mix(const std::function<int(MixDialog&)>& work) {
    dialogs.onExec = [&work](QDialog& dialog) { return work(dynamic_cast<MixDialog&>(dialog)); };
    Trigger(Command::GreyMix);
    dialogs.onExec = nullptr;
  }
  // A drag on the picture from the widget point over pixel, up by up pixels.
  void Drag(QPoint pixel, int up) {
    ImageView& view = window.View();
    QPoint from;
    int best = INT32_MAX;
    for (int y = 0; y < view.height(); ++y)
      for (int x = 0; x < view.width(); ++x)
        if (const int d = (view.ImagePixelAt(QPointF(x, y)) - pixel).manhattanLength(); d < best) best = d, from = {x, y};
    ASSERT_LE(best, 2);
    const auto send = [&view](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(&view, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step) send(QEvent::MouseMove, from - QPoint(0, up * step / 4), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from - QPoint(0, up), Qt::NoButton);
    Settle();
  }

  test::ScratchDir scratch;
  const std::string photo_ = scratch.Path("landscape.png");
  test::ScriptedDialogs dialogs;
  MainWindow window{dialogs, {}};
};

TEST_F(MixCommandTest, EveryControlIsReachedByTabAndNamedForScreenReaders) {
  window.show();
  Mix([&](MixDialog& mix) {
    EXPECT_EQ(mix.windowTitle(), "Schwarzweiß-Mischung");
    EXPECT_FALSE(mix.isModal());  // the view takes drags beside it
    mix.Base().setCurrentIndex(ChoiceIndex(MixBaseChoices(), kCustomBase));  // the free mix's boxes on
    mix.show();
    mix.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&mix));
    std::set<QWidget*> controls, labelled;
    for (QWidget* widget : mix.findChildren<QWidget*>()) {
      if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
          qobject_cast<QSlider*>(widget) || qobject_cast<QAbstractButton*>(widget))
        controls.insert(widget);
      if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) labelled.insert(label->buddy());
    }
    EXPECT_EQ(controls.size(), 2u + 3u + kMixColourCount + 3u);  // lists, boxes, sliders, buttons
    // Tab from the first list round the dialog: every control once.
    mix.Base().setFocus();
    std::set<QWidget*> reached;
    for (size_t i = 0; i < 2 * controls.size(); ++i) {
      QWidget* focus = QApplication::focusWidget();
      while (focus && !controls.contains(focus)) focus = focus->parentWidget();  // a spin box's edit
      EXPECT_NE(focus, nullptr);
      reached.insert(focus);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(reached, controls);
    for (QWidget* control : controls) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
      EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->metaObject()->className();
      if (!qobject_cast<QAbstractButton*>(control)) {
        EXPECT_TRUE(labelled.contains(control)) << accessible->text(QAccessible::Name).toStdString();
      }
    }
    EXPECT_EQ(mix.Slider(Blue).accessibleName(), "Blau");
    mix.hide();
    return QDialog::Rejected;
  });
}

TEST_F(MixCommandTest, TheCommandNeedsTheKeptColourStage) {
  EXPECT_TRUE(window.Action(Command::GreyMix)->isEnabled());
  EXPECT_EQ(window.Action(Command::GreyMix)->shortcut(), QKeySequence(QStringLiteral("M")));
  // A conversion that fails before its grey step keeps the picture but no colour stage to remake
  // it from.
  window.Conversion = [](Processor&, const ConversionHooks&, const ConversionChoices&) {
    throw std::runtime_error("conversion step failed");
  };
  window.OpenFile(QString::fromStdString(photo_));
  ASSERT_TRUE(window.ImageLoaded());
  EXPECT_EQ(dialogs.messages, QStringList{"conversion step failed"});
  EXPECT_TRUE(window.Action(Command::Resize)->isEnabled());
  EXPECT_FALSE(window.Action(Command::GreyMix)->isEnabled());
  window.Conversion = AutoConvert;
  window.OpenFile(QString::fromStdString(photo_));
  EXPECT_TRUE(window.Action(Command::GreyMix)->isEnabled());
}

// The render shown while the dialog is open is the picture OK makes; OK gives the bytes of
// convert --mix (with the edits made before replayed, of --recipe too), one history entry in
// words, and one undo takes it back.
TEST_F(MixCommandTest, OkMakesThePictureShownLikeTheCommandLine) {
  const struct Case {
    const char* what;
    std::function<void(MixDialog&)> choose;
    const char* settings;
    const char* words;
    const char* recipe;  // the edits made before, or nullptr
  } cases[] = {
      {"red filter, blue darker",
       [](MixDialog& mix) {
         mix.Filter().setCurrentIndex(ChoiceIndex(MixFilterChoices(), "red"));
         mix.Slider(Blue).setValue(-40);
       },
       "filter=red,blue=-40", "Schwarzweiß-Mischung: Luminanz, Rotfilter, Blau −40", nullptr},
      {"a film, orange lighter",
       [](MixDialog& mix) {
         mix.Base().setCurrentIndex(ChoiceIndex(MixBaseChoices(), "tri-x-400"));
         mix.Slider(Orange).setValue(30);
       },
       "film=tri-x-400,orange=30", "Schwarzweiß-Mischung: Kodak Tri-X 400, Orange +30", nullptr},
      {"a free mix after a turn",
       [](MixDialog& mix) {
         mix.Base().setCurrentIndex(ChoiceIndex(MixBaseChoices(), kCustomBase));
         mix.Weight(0).setValue(10);
         mix.Weight(1).setValue(30);
         mix.Weight(2).setValue(60);
       },
       "weights=10:30:60", "Schwarzweiß-Mischung: Freie Mischung 10/30/60", "rotate=90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window.OpenFile(QString::fromStdString(photo_));
    if (c.recipe) Trigger(Command::RotateLeft);
    const Bitmap before = test::Copy(Image());
    const size_t historyBefore = window.CurrentSession().History().size();
    std::vector<uint8_t> shown;
    Mix([&](MixDialog& mix) {
      EXPECT_TRUE(window.View().ShowingRendered());
      EXPECT_EQ(Levels(window.View().DisplayCopy()), Levels(Image()));  // the mix in effect, rendered
      EXPECT_EQ(mix.ReplayNote().isVisibleTo(&mix), c.recipe != nullptr);
      EXPECT_FALSE(window.Action(Command::Undo)->isEnabled());  // the window's commands wait
      const QSignalSpy renders(&mix, &MixDialog::MixChanged);
      c.choose(mix);
      Settle();
      EXPECT_EQ(renders.count(), 1);  // the changes made at once, rendered once
      shown = Levels(window.View().DisplayCopy());
      EXPECT_TRUE(mix.Clipped().text().startsWith("Beschnitten: ")) << mix.Clipped().text().toStdString();
      return QDialog::Accepted;
    });
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
    EXPECT_FALSE(window.View().ShowingRendered());
    EXPECT_EQ(Levels(Image()), shown);
    EXPECT_NE(Levels(Image()), Levels(before));
    const std::vector<Edit>& history = window.CurrentSession().History();
    ASSERT_EQ(history.size(), historyBefore + 1);
    EXPECT_EQ(history.front(), ParseEdit(std::string("mix=") + c.settings));  // the mix stands first
    EXPECT_EQ(Entries(window.HistoryList()).front(), QString::fromUtf8(c.words));

    const std::string fromWindow = scratch.Path("window.png"), fromCli = scratch.Path("cli.png");
    dialogs.saveAnswer = QString::fromStdString(fromWindow);
    Trigger(Command::SaveImage);
    std::vector<std::string> args{"convert", photo_, "--mix", c.settings, "-o", fromCli, "--overwrite"};
    if (c.recipe) {
      const std::string recipe = scratch.Path("before.recipe");
      std::ofstream(recipe) << "mondoray-recipe 1\n" << c.recipe << "\n";
      args.insert(args.end(), {"--recipe", recipe});
    }
    const test::CliResult r = test::RunCliProgram(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string windowBytes = test::ReadText(fromWindow), cliBytes = test::ReadText(fromCli);
    ASSERT_FALSE(windowBytes.empty());
    EXPECT_TRUE(windowBytes == cliBytes) << windowBytes.size() << " against " << cliBytes.size() << " bytes";

    Trigger(Command::Undo);
    EXPECT_TRUE(test::SamePixels(Image(), before));
    EXPECT_EQ(window.CurrentSession().History().size(), historyBefore);
  }
}

// Cancelled, however, in the dialog or while OK remakes the picture: the view shows the picture
// again, and the picture, history and undo store are as they were. "Vorher" gives the view to the
// dialog's render, which is no picture shown instead.
TEST_F(MixCommandTest, CancelChangesNothing) {
  bool remakeRan = false;
  const struct Case {
    const char* what;
    std::function<int(MixDialog&)> cancel;  // the dialog's result
  } cases[] = {
      {"Abbrechen",
       [](MixDialog& mix) {
         mix.findChildren<QPushButton*>().last()->click();
         return mix.result();
       }},
      {"Esc in the dialog",
       [](MixDialog& mix) {
         QTest::keyClick(&mix, Qt::Key_Escape);
         return mix.result();
       }},
      {"Esc while OK remakes the picture",
       [&](MixDialog& mix) {
         // As soon as the remake reports progress.
         auto* progress = &window.ProgressBar();
         auto connection = std::make_shared<QMetaObject::Connection>();
         *connection = QObject::connect(progress, &QProgressBar::valueChanged, [&, connection](int value) {
           if (value == 0) return;
           remakeRan = true;
           QObject::disconnect(*connection);
           QTest::keyClick(&window, Qt::Key_Escape);
         });
         mix.hide();
         return static_cast<int>(QDialog::Accepted);
       }},
      {"the window closed",  // last: the window goes
       [this](MixDialog& mix) {
         window.close();
         return mix.result();
       }},
  };
  window.show();
  Trigger(Command::RotateLeft);  // something for the undo store to hold
  const Bitmap before = test::Copy(Image());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Trigger(Command::ShowOriginal);
    ASSERT_TRUE(window.View().ShowingInstead());
    Mix([&](MixDialog& mix) {
      mix.show();
      mix.Slider(Blue).setValue(-60);
      Settle();
      EXPECT_TRUE(window.View().ShowingRendered());
      EXPECT_FALSE(window.View().ShowingInstead());
      EXPECT_NE(Levels(window.View().DisplayCopy()), Levels(Image()));
      const int result = c.cancel(mix);
      EXPECT_FALSE(mix.isVisible());
      return result;
    });
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
    EXPECT_FALSE(window.View().ShowingRendered());
    EXPECT_FALSE(window.Action(Command::ShowOriginal)->isChecked());
    EXPECT_EQ(Levels(window.View().DisplayCopy().convertToFormat(QImage::Format_Grayscale8)), Levels(Image()));
    EXPECT_TRUE(test::SamePixels(Image(), before));
    EXPECT_EQ(window.CurrentSession().History(), std::vector<Edit>{ParseEdit("rotate=90")});
  }
  EXPECT_TRUE(remakeRan);
  Settle();
  EXPECT_FALSE(window.isVisible());  // the close waited for the dialog's end
  Trigger(Command::Undo);
  EXPECT_EQ(Image().Width(), kWidth);  // the turn, still in the store
}

// Dragging on the photo moves the sliders of the colour under the pointer, down darker: on the
// sky blue (and aqua), on the roof red, each leaving the others.
TEST_F(MixCommandTest, ADragOnThePhotoMovesTheSlidersOfItsColour) {
  window.show();
  Settle();
  const struct Case {
    const char* what;
    QRect area;
    int up;
    std::function<void(const std::array<int, kMixColourCount>&)> check;
  } cases[] = {
      {"the sky down", kSky, -40,
       [](const std::array<int, kMixColourCount>& s) {
         EXPECT_LT(s[Blue], -10);
         EXPECT_LE(s[Aqua], 0);
         EXPECT_LT(s[Aqua] + s[Blue], -30);
         EXPECT_EQ(s[Red], 0);
         EXPECT_EQ(s[Orange], 0);
       }},
      {"the roof up", kRoof, 30,
       [](const std::array<int, kMixColourCount>& s) {
         EXPECT_GT(s[Red] + s[Orange], 20);
         EXPECT_EQ(s[Blue], 0);
         EXPECT_EQ(s[Aqua], 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mix([&](MixDialog& mix) {
      const double meanBefore = MeanShown(window.View().DisplayCopy(), c.area);
      Drag(c.area.center(), c.up);
      std::array<int, kMixColourCount> sliders{};
      for (int k = 0; k < kMixColourCount; ++k) sliders[static_cast<size_t>(k)] = mix.Slider(k).value();
      c.check(sliders);
      const double meanAfter = MeanShown(window.View().DisplayCopy(), c.area);
      EXPECT_EQ(meanAfter > meanBefore, c.up > 0) << meanBefore << " to " << meanAfter;
      return QDialog::Rejected;
    });
  }
  EXPECT_TRUE(window.CurrentSession().History().empty());
}

}  // namespace
}  // namespace mondoray
