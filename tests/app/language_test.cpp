/*
 * Tests the German and English user interfaces, and the command line and environment that choose
 * between them. ReadTranslations parses the English translation file into messages. German turns
 * those messages into the German texts that must not appear in the English window. Texts gathers
 * every string a widget tree shows, and ShownWindow opens a picture and shows each dialog once
 * through the scripted dialogs. The kCaptions table then checks one caption per part of the window
 * in either language. LanguageScope must outlive the ShownWindow built under it, because widgets
 * take their texts from the language installed when they are made.
 */
#include "app/language.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QXmlStreamReader>
#include <map>
#include <set>

#include "app/about_box.h"
#include "app/command_line.h"
#include "app/curve_control.h"
#include "app/optimize_dialog.h"
#include "app/track_bar.h"
#include "app_fixture.h"
#include "desktop/file_dialog_filters.h"

namespace mondoray {
namespace {

using test::Sample;

// Installs a language for one test; the other tests of the program run in German.
class LanguageScope {
 public:
  // The destructor reinstalls German even when a test fails partway, so later tests still start in
  // German; copying is deleted so that happens once per scope.
  explicit LanguageScope(UiLanguage language) { EXPECT_TRUE(InstallUiLanguage(language)); }
  ~LanguageScope() { InstallUiLanguage(UiLanguage::German); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
};

// Every text a user reads or hears of root, its child widgets (dialogs and menus among them) and
// their actions.
QStringList Texts(QWidget& root) {
  QStringList texts;
  // Collects five text properties of each action; unset ones are empty and get dropped at the end.
  const auto actionTexts = [&texts](const QList<QAction*>& actions) {
    for (const QAction* action : actions)
      texts << action->text() << action->toolTip() << action->statusTip() << action->iconText() << action->whatsThis();
  };
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  // findChildren returns only descendants, so the root's own title and tips need adding by hand.
  widgets.prepend(&root);
  for (QWidget* widget : widgets) {
    texts << widget->windowTitle() << widget->toolTip() << widget->statusTip() << widget->whatsThis()
          << widget->accessibleName() << widget->accessibleDescription();
    if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget)) texts << box->title();
    if (auto* menu = qobject_cast<QMenu*>(widget)) texts << menu->title();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) texts << edit->placeholderText();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
      for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    actionTexts(widget->actions());
  }
  // Also reaches actions owned by the root that no widget lists in actions(); a text counted twice
  // does no harm, since each text is checked on its own.
  actionTexts(root.findChildren<QAction*>());
  // QString equality treats null and empty alike, so this drops every unset property and the count
  // check in the English test counts only real texts.
  texts.removeAll(QString());
  return texts;
}

// One message of the translation file: its context name, the German source, the English
// translation, and whether the translation has no type attribute.
struct Translation {
  QString context, source, translation;
  bool finished;
};

std::vector<Translation> ReadTranslations() {
  // The macro is a string literal, so it joins the path at compile time.
  QFile file(QStringLiteral(MONDORAY_SOURCE_DIR "/translations/mondoray_en.ts"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<Translation> messages;
  QXmlStreamReader xml(&file);
  QString context;
  while (!xml.atEnd()) {
    // readElementText consumes up to the matching end element, so only start elements need
    // handling here.
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    // A context's name comes before its messages in the file, so each message takes the most
    // recent name.
    if (xml.name() == QLatin1String("name")) {
      context = xml.readElementText();
    } else if (xml.name() == QLatin1String("source")) {
      messages.push_back({context, xml.readElementText(), {}, false});
    } else if (xml.name() == QLatin1String("translation")) {
      // Any type attribute counts as not finished; only an attribute-free translation is final.
      messages.back().finished = xml.attributes().value(QLatin1String("type")).isEmpty();
      messages.back().translation = xml.readElementText();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return messages;
}

// What the English window must not show: every German text whose English differs. Composite
// texts (a message with its file name, say) are caught by the longer pieces between the
// placeholders.
struct GermanTexts {
  std::set<QString> whole;
  QStringList pieces;

  // Takes text by value to strip mnemonic ampersands, e.g. "&Datei" becomes "Datei" before the
  // lookup.
  bool Contains(QString text) const {
    text.remove(QLatin1Char('&'));
    if (whole.contains(text)) return true;
    for (const QString& piece : pieces)
      if (text.contains(piece)) return true;
    return false;
  }
};

GermanTexts German(const std::vector<Translation>& messages) {
  GermanTexts german;
  for (const Translation& message : messages) {
    // A message whose translation equals its source can appear in English unchanged, so it is not
    // German to forbid.
    if (message.translation == message.source) continue;
    QString source = message.source;
    source.remove(QLatin1Char('&'));
    german.whole.insert(source);
    // Splits on %1 to %9 and keeps pieces of at least 12 characters with an inner space; "Nach
    // Updates suchen" (19 characters, two spaces) would be kept, while short single words that
    // could occur in English text are not.
    for (const QString& piece : source.split(QRegularExpression(QStringLiteral("%\\d"))))
      if (piece.size() >= 12 && piece.trimmed().contains(QLatin1Char(' '))) german.pieces << piece;
  }
  return german;
}

TEST(Language, TheEnglishTranslationIsCompleteAndLoads) {
  const std::vector<Translation> messages = ReadTranslations();
  // A file that failed to open yields no messages and the loop below would pass, so a minimum
  // count is required first.
  ASSERT_GT(messages.size(), 50u);
  for (const Translation& message : messages)
    EXPECT_TRUE(message.finished && !message.translation.isEmpty())
        << message.context.toStdString() << ": " << message.source.toStdString();
  LanguageScope english(UiLanguage::English);
  // Looks the German source up in the "Commands" context of the now installed English translation.
  EXPECT_EQ(QCoreApplication::translate("Commands", "Bild öffnen"), "Open image");
}

// The window and each of its dialogs as the user meets them: a picture open, every dialog shown
// once (the scripted answer cancels it), a failure told.
struct ShownWindow {
  // The window is built with these dialogs and, as a later member, is destroyed before them.
  test::ScriptedDialogs dialogs;
  std::unique_ptr<MainWindow> window;
  std::map<Command, QString> titles;  // each dialog's title while it is shown
  QStringList dialogTexts;

  ShownWindow() {
    window = std::make_unique<MainWindow>(dialogs, QStringList());
    window->OpenFile(Sample("coffee_600x400.png"));
    // Most commands below are disabled without a picture, and triggering a disabled QAction does
    // nothing, so no dialog would be seen.
    EXPECT_TRUE(window->ImageLoaded());
    for (Command command : {Command::Resize, Command::ContrastEqualize, Command::DepthCorrection, Command::AutoEqualize,
                             Command::EdgeSharpen, Command::WallisFilter, Command::ToneCurve, Command::GreyMix,
                             Command::About}) {
      // Replaced for each command; it records the title and texts while the dialog is up, then
      // rejects it so the picture stays unchanged.
      dialogs.onExec = [this, command](QDialog& dialog) {
        titles[command] = dialog.windowTitle();
        dialogTexts << Texts(dialog);
        return QDialog::Rejected;
      };
      window->Action(command)->trigger();
    }
    // Makes the update check's browser open fail, producing the message read by the "error
    // message" caption.
    dialogs.browser = false;
    window->Action(Command::CheckForUpdates)->trigger();
  }

  // Found by object name, which stays German in both languages; the English test still looks up
  // "Optimieren".
  QToolButton& DropDown(const char* name) const { return *window->ToolBar().findChild<QToolButton*>(name); }
  template <typename T>
  T& Child() const {
    return *window->findChild<T*>();
  }
};

// Captions from every part of the window, in German and in English.
const struct {
  const char* what;
  // Reads the caption from a shown window; the table's lambdas capture nothing, so they convert to
  // this function pointer.
  QString (*get)(const ShownWindow&);
  const char* german;
  // UTF-8 literals, compared after QString::fromUtf8; in action texts "&&" stands for one
  // ampersand, so the mix action and the mix dialog title differ there.
  const char* english;
} kCaptions[] = {
    {"File menu", [](const ShownWindow& s) { return s.window->menuBar()->actions()[0]->text(); }, "&Datei", "&File"},
    {"View menu", [](const ShownWindow& s) { return s.window->menuBar()->actions()[1]->text(); }, "&Ansicht", "&View"},
    {"Info menu", [](const ShownWindow& s) { return s.window->menuBar()->actions()[2]->text(); }, "&Info", "&Help"},
    {"history panel", [](const ShownWindow& s) { return s.window->HistoryPanel().windowTitle(); }, "Verlauf", "History"},
    {"open", [](const ShownWindow& s) { return s.window->Action(Command::OpenImage)->text(); }, "Bild öffnen", "Open image"},
    {"quit", [](const ShownWindow& s) { return s.window->Action(Command::Close)->text(); }, "Beenden", "Quit"},
    {"updates", [](const ShownWindow& s) { return s.window->Action(Command::CheckForUpdates)->text(); },
     "Nach Updates suchen", "Check for updates"},
    {"undo tool tip", [](const ShownWindow& s) { return s.window->Action(Command::Undo)->toolTip(); }, "Rückgängig", "Undo"},
    {"crop tool tip", [](const ShownWindow& s) { return s.window->Action(Command::Crop)->toolTip(); },
     "Auswahl freistellen", "Crop to the selection"},
    {"optimise drop-down", [](const ShownWindow& s) { return s.DropDown("Optimieren").text(); }, "Optimieren", "Optimise"},
    {"histogram drop-down", [](const ShownWindow& s) { return s.DropDown("Histogramm").toolTip(); }, "Histogramm", "Histogram"},
    {"turn menu", [](const ShownWindow& s) { return s.DropDown("Optimieren").menu()->actions().last()->text(); },
     "Drehen", "Rotate"},
    {"cancel tool tip", [](const ShownWindow& s) { return s.window->findChild<QToolButton*>("CancelButton")->toolTip(); },
     "Die laufende Arbeit abbrechen (Esc)", "Cancel the running work (Esc)"},
    {"resize title", [](const ShownWindow& s) { return s.titles.at(Command::Resize); }, "Bildgröße ändern", "Resize image"},
    {"contrast title", [](const ShownWindow& s) { return s.titles.at(Command::ContrastEqualize); }, "Kontrast", "Contrast"},
    {"sharpen title", [](const ShownWindow& s) { return s.titles.at(Command::EdgeSharpen); }, "Schärfen", "Sharpen"},
    {"opacity", [](const ShownWindow& s) { return s.Child<OptimizeDialog>().Opacity().accessibleName(); }, "Deckkraft", "Opacity"},
    {"apply", [](const ShownWindow& s) { return s.Child<OptimizeDialog>().findChildren<QPushButton*>()[0]->text(); },
     "Übernehmen", "Apply"},
    {"tone curve title", [](const ShownWindow& s) { return s.titles.at(Command::ToneCurve); }, "RGB Kurve", "RGB Curve"},
    {"tone curve", [](const ShownWindow& s) { return s.Child<CurveControl>().accessibleName(); }, "Gradationskurve", "Tone curve"},
    {"mix", [](const ShownWindow& s) { return s.window->Action(Command::GreyMix)->text(); }, "Schwarzweiß-Mischung…",
     "Black && white mix…"},
    {"mix title", [](const ShownWindow& s) { return s.titles.at(Command::GreyMix); }, "Schwarzweiß-Mischung",
     "Black & white mix"},
    {"about title", [](const ShownWindow& s) { return s.titles.at(Command::About); }, "Über Mondoray", "About Mondoray"},
    {"about purpose", [](const ShownWindow& s) { return s.Child<AboutBox>().findChildren<QLabel*>()[1]->text(); },
     "Farbfotos in optimierte Schwarzweißbilder umwandeln", "Turn colour photographs into optimised black-and-white images"},
    {"error message", [](const ShownWindow& s) { return s.dialogs.messages.value(0).section(QLatin1Char('.'), 0, 0); },
     "Es konnte kein Browser geöffnet werden", "No browser could be opened"},
    {"file filter", [](const ShownWindow&) { return QtNameFilters(kOpenDialogFilter).value(1); },
     "PNG-Grafik (*.png) (*.png)", "PNG image (*.png) (*.png)"},
    {"help", [](const ShownWindow&) { return CommandLineHelp().section(QLatin1Char('\n'), 0, 0); },
     "Aufruf: mondoray [--lang de|en] [DATEI]", "Usage: mondoray [--lang de|en] [FILE]"},
};

TEST(Language, EnglishWindowCaptionsAndNoGermanTextLeft) {
  LanguageScope english(UiLanguage::English);
  // Built after the scope so every widget takes English texts, and destroyed before it.
  const ShownWindow shown;
  for (const auto& caption : kCaptions) EXPECT_EQ(caption.get(shown), QString::fromUtf8(caption.english)) << caption.what;

  const GermanTexts german = German(ReadTranslations());
  // Dialog texts were gathered while each dialog was shown, and the messages are the ones the
  // scripted dialogs received.
  QStringList texts = Texts(*shown.window) + shown.dialogTexts + shown.dialogs.messages;
  // File dialog filters are strings outside the widget tree, so they are added separately.
  for (const QString& filter : QtNameFilters(kOpenDialogFilter) + QtNameFilters(kSaveDialogFilter)) texts << filter;
  // Guards against a vacuous pass if the gathering collects almost nothing.
  EXPECT_GT(texts.size(), 100);
  for (const QString& text : texts) EXPECT_FALSE(german.Contains(text)) << text.toStdString();
}

// The C locale chooses German: every caption is the one the window was written with.
TEST(Language, TheCLocaleKeepsTheGermanWindow) {
  // LANGUAGE asks for English, but with LANG set to C the window must stay German.
  const std::map<std::string, const char*> env{{"LANG", "C"}, {"LANGUAGE", "en"}};
  // The lookup stands in for the environment, returning nullptr for any name not in the map.
  const UiLanguage language = WindowLanguage(ParseWindowCommandLine({}), [&env](const char* name) {
    const auto found = env.find(name);
    return found == env.end() ? nullptr : found->second;
  });
  ASSERT_EQ(language, UiLanguage::German);
  LanguageScope german(language);
  const ShownWindow shown;
  for (const auto& caption : kCaptions) EXPECT_EQ(caption.get(shown), QString::fromUtf8(caption.german)) << caption.what;
}

TEST(Language, CommandLine) {
  using L = std::optional<QString>;
  // Among the cases: "--lang=DE" keeps its case, a bare "--lang" gives an empty value rather than
  // none, "--" turns what follows into files, and only the first unknown option is reported ("-x",
  // not "--y").
  const struct {
    QStringList arguments;
    L language;
    bool help, version;
    QStringList files;
    QString unknown;
  } cases[] = {
      {{}, {}, false, false, {}, {}},
      {{"a.jpg", "b.jpg"}, {}, false, false, {"a.jpg", "b.jpg"}, {}},
      {{"--lang", "en", "a.jpg"}, L("en"), false, false, {"a.jpg"}, {}},
      {{"a.jpg", "--lang=DE"}, L("DE"), false, false, {"a.jpg"}, {}},
      {{"--lang"}, L(""), false, false, {}, {}},
      {{"--version", "-h"}, {}, true, true, {}, {}},
      {{"--", "--lang", "-"}, {}, false, false, {"--lang", "-"}, {}},
      {{"-x", "--y", "a.jpg"}, {}, false, false, {"a.jpg"}, "-x"},
  };
  for (const auto& c : cases) {
    // Labels each failure with the arguments of its case.
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const WindowCommandLine parsed = ParseWindowCommandLine(c.arguments);
    EXPECT_EQ(parsed.language, c.language);
    EXPECT_EQ(parsed.help, c.help);
    EXPECT_EQ(parsed.version, c.version);
    EXPECT_EQ(parsed.files, c.files);
    EXPECT_EQ(parsed.unknownOption, c.unknown);
  }

  // --lang wins over the environment; a value naming no language leaves the environment's.
  const auto german = [](const char* name) -> const char* { return std::string_view(name) == "LANG" ? "de_DE.UTF-8" : nullptr; };
  const auto english = [](const char* name) -> const char* { return std::string_view(name) == "LANG" ? "en_GB.UTF-8" : nullptr; };
  // An explicit language wins over LANG in both directions.
  EXPECT_EQ(WindowLanguage(ParseWindowCommandLine({"--lang", "en"}), german), UiLanguage::English);
  EXPECT_EQ(WindowLanguage(ParseWindowCommandLine({"--lang", "de"}), english), UiLanguage::German);
  const WindowCommandLine bad = ParseWindowCommandLine({"--lang", "fr"});
  // "fr" names no language, so the environment's language applies, German or English.
  EXPECT_EQ(WindowLanguage(bad, german), UiLanguage::German);
  EXPECT_EQ(WindowLanguage(bad, english), UiLanguage::English);
  EXPECT_TRUE(BadLanguageMessage(ParseWindowCommandLine({"--lang", "en"})).isEmpty());
  // "fr" is a bad value for a known option, not an unknown option, so only BadLanguageMessage
  // reports it.
  EXPECT_TRUE(UnknownOptionMessage(bad).isEmpty());
  // Installed only now so the two messages below are produced and compared in English.
  LanguageScope inEnglish(UiLanguage::English);
  EXPECT_EQ(BadLanguageMessage(bad),
            "mondoray: --lang \u201cfr\u201d is not a language of the program (de or en); the environment\u2019s "
            "language applies.");
  EXPECT_EQ(UnknownOptionMessage(ParseWindowCommandLine({"-x"})),
            "mondoray: unknown option \u201c-x\u201d (mondoray --help lists the options)");
}

}  // namespace
}  // namespace mondoray
