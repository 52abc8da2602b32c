// The tool bar as a screen reader or UI automation drives it, through Qt's accessibility
// interface: a checkable button's "Toggle" runs its command as a click does and the button keeps
// showing the window's state; a plain button's "Press" runs its command once.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "app/image_view.h"
#include "app/main_window.h"
#include "app_fixture.h"

namespace mondoray {
namespace {

using test::Sample;

QToolButton* Button(MainWindow& window, Command command) {
  for (QToolButton* button : window.ToolBar().findChildren<QToolButton*>())
    if (button->defaultAction() == window.Action(command)) return button;
  return nullptr;
}

// Runs the accessible action name of widget as an assistive tool would; false when it is not
// offered.
bool Do(QWidget& widget, const QString& name) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
  QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
  if (!actions || !actions->actionNames().contains(name)) return false;
  actions->doAction(name);
  return true;
}

bool Grey(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (const QRgb p = image.pixel(x, y); qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) return false;
  return true;
}

class AccessibleButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.OpenFile(Sample("coffee_600x400.png"));
    ASSERT_TRUE(window.ImageLoaded());
  }

  test::ScriptedDialogs dialogs;
  MainWindow window{dialogs, {}};
};

// Every command the table marks checkable, toggled on and back through its button; "on" reads
// the window's state as the user meets it, not the action's.
TEST_F(AccessibleButtonsTest, ToggleRunsEveryCheckableCommandAndASecondToggleUndoesIt) {
  const struct {
    Command command;
    std::function<bool()> on;
  } cases[] = {
      {Command::ShowOriginal,
       [&] {
         const bool shown = window.View().ShowingInstead();
         EXPECT_EQ(Grey(window.View().DisplayCopy()), !shown);
         EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("OriginalPanel"))->text(),
                   shown ? QStringLiteral("Vorher") : QString());
         return shown;
       }},
      {Command::Select,
       [&] {
         QTest::keyClick(&window.View(), Qt::Key_A, Qt::ControlModifier);
         const bool selecting = window.View().ShownSelection() == QRect(0, 0, 600, 400);
         EXPECT_EQ(window.Action(Command::Crop)->isEnabled(), selecting);
         return selecting;
       }},
      {Command::ZoomFit, [&] { return window.View().AutoFit(); }},
  };
  for (const CommandInfo& info : Commands()) {
    // The tool bar's buttons; a menu item ("Verlauf") is toggled as its action itself.
    const bool onToolBar =
        std::ranges::any_of(info.places, [](const CommandPlace& p) { return p.in == CommandContainer::ToolBar; });
    if (!info.checkable || !onToolBar) continue;
    SCOPED_TRACE(info.name);
    const auto c = std::ranges::find_if(cases, [&](const auto& row) { return row.command == info.id; });
    ASSERT_NE(c, std::end(cases)) << "a checkable command without a case";
    QToolButton* button = Button(window, info.id);
    ASSERT_NE(button, nullptr);
    const bool before = c->on();
    EXPECT_EQ(button->isChecked(), before);
    for (bool expected : {!before, before}) {
      ASSERT_TRUE(Do(*button, QAccessibleActionInterface::toggleAction()));
      EXPECT_EQ(c->on(), expected);
      EXPECT_EQ(button->isChecked(), expected);
      EXPECT_EQ(window.Action(info.id)->isChecked(), expected);
    }
  }
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
}

TEST_F(AccessibleButtonsTest, PressRunsAPlainButtonsCommandOnce) {
  window.Action(Command::RotateLeft)->trigger();  // something for "Rückgängig" to take back
  int plain = 0;
  for (const CommandInfo& info : Commands()) {
    QToolButton* button = Button(window, info.id);
    if (!button || info.checkable || !button->isEnabled()) continue;
    SCOPED_TRACE(info.name);
    ++plain;
    QSignalSpy triggered(window.Action(info.id), &QAction::triggered);
    ASSERT_TRUE(Do(*button, QAccessibleActionInterface::pressAction()));
    test::Settle(50);
    EXPECT_EQ(triggered.count(), 1);
  }
  EXPECT_EQ(plain, 4);  // "Bild öffnen", "Speichern", "Rückgängig", "Zoom 100%"
  EXPECT_EQ(dialogs.openCalls, 1);
  EXPECT_EQ(dialogs.saveCalls, 1);
  EXPECT_EQ(window.CurrentSession().Image().Width(), 600);
  EXPECT_DOUBLE_EQ(window.View().ZoomPercent(), 100.0);
  EXPECT_FALSE(window.View().AutoFit());
}

// Toggled past the accessibility layer (which offers no action on a disabled button), a button
// whose command may not run now springs back and the window stays as it is: without a picture,
// and while a picture is converted.
TEST(AccessibleButtons, ADisabledButtonToggledAnywaySpringsBack) {
  test::ScriptedDialogs dialogs;
  MainWindow window{dialogs, {}};
  for (Command command : {Command::ShowOriginal, Command::Select}) {
    QToolButton* button = Button(window, command);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(Do(*button, QAccessibleActionInterface::toggleAction()));
    button->toggle();
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(window.Action(command)->isChecked());
  }
  EXPECT_FALSE(window.View().ShowingInstead());
  EXPECT_FALSE(window.Action(Command::Crop)->isEnabled());

  QToolButton* fit = Button(window, Command::ZoomFit);
  bool tried = false;
  QObject::connect(&window.ProgressBar(), &QProgressBar::valueChanged, [&](int value) {
    if (value == 0 || tried) return;
    tried = true;
    ASSERT_TRUE(window.View().AutoFit());
    fit->toggle();
    EXPECT_TRUE(window.View().AutoFit());
    EXPECT_TRUE(fit->isChecked());
  });
  window.OpenFile(Sample("coffee_600x400.png"));
  EXPECT_TRUE(tried);
  EXPECT_TRUE(fit->isChecked());
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

}  // namespace
}  // namespace mondoray
