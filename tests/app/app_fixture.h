#pragma once
// A main window with scripted dialogs: the tests answer the file dialogs, collect the messages
// and handle the program's own dialogs without entering a modal loop.

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "test_support.h"

#include <ostream>

// Readable strings in the failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace mondoray::test {

class ScriptedDialogs : public Dialogs {
 public:
  std::optional<QString> OpenFileName(QWidget*, const QString& folder) override {
    ++openCalls;
    openFolder = folder;
    return openAnswer;
  }
  std::optional<QString> SaveFileName(QWidget*, const QString& folder, const QString& proposed,
                                      bool& threeChannels) override {
    ++saveCalls;
    saveFolder = folder;
    proposedName = proposed;
    threeChannelsShown = threeChannels;
    if (threeChannelsAnswer) threeChannels = *threeChannelsAnswer;
    return saveAnswer;
  }
  std::optional<QString> OpenRecipeName(QWidget*, const QString& folder) override {
    ++recipeOpenCalls;
    recipeFolder = folder;
    return recipeOpenAnswer;
  }
  std::optional<QString> SaveRecipeName(QWidget*, const QString& folder, const QString& proposed) override {
    ++recipeSaveCalls;
    recipeFolder = folder;
    recipeProposedName = proposed;
    return recipeSaveAnswer;
  }
  void ShowMessage(QWidget*, const QString& caption, const QString& text) override {
    captions << caption;
    messages << text;
  }
  int Exec(QDialog& dialog) override {
    ++execCalls;
    return onExec ? onExec(dialog) : QDialog::Rejected;
  }
  bool OpenUrl(const QUrl& url) override {
    urls << url;
    return browser;
  }

  std::optional<QString> openAnswer, saveAnswer, recipeOpenAnswer, recipeSaveAnswer;
  // The save dialog's check box "Drei Farbkanäle (RGB) schreiben": as the window showed it, and
  // as the user leaves it (unset: untouched).
  bool threeChannelsShown = false;
  std::optional<bool> threeChannelsAnswer;
  QString openFolder, saveFolder, proposedName, recipeFolder, recipeProposedName;
  QStringList captions, messages;
  std::function<int(QDialog&)> onExec;
  QList<QUrl> urls;
  int openCalls = 0, saveCalls = 0, execCalls = 0, recipeOpenCalls = 0, recipeSaveCalls = 0;
  bool browser = true;  // a browser takes the addresses handed to it
};

inline QString Sample(const char* name) { return QString::fromStdString(SamplePath(name)); }

// Lets queued events and timers run for a moment.
inline void Settle(int ms = 0) {
  QApplication::processEvents();
  if (ms > 0) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  QApplication::processEvents();
}

// The window with a sample photo opened and converted, its dialogs scripted.
class PhotoWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.OpenFile(Sample("coffee_600x400.png"));
    ASSERT_TRUE(window.ImageLoaded());
  }
  Bitmap& Image() { return window.CurrentSession().Image(); }
  void Trigger(Command command) { window.Action(command)->trigger(); }

  ScriptedDialogs dialogs;
  MainWindow window{dialogs, {}};
};

}  // namespace mondoray::test
