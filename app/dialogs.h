#pragma once
// The modal dialogs the main window asks. The program uses Qt's; the tests put scripted answers
// in their place, so that no test waits in a modal loop.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string_view>

class QDialog;
class QFileDialog;
class QUrl;
class QWidget;

namespace mondoray {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen file, or nothing when the user cancels.
  virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& folder) = 0;
  // Asks before replacing an existing file; appends "jpg" to a name without extension. Its
  // option "Drei Farbkanäle (RGB) schreiben" starts as threeChannels, which holds the user's
  // choice when a name is returned.
  virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& folder, const QString& proposedName,
                                              bool& threeChannels) = 0;
  // The recipe files' dialogs ("Rezept anwenden…", "Rezept speichern…"); the program's list
  // recipes and append "recipe". A seam that does not tell them apart answers them as the
  // picture's dialogs.
  virtual std::optional<QString> OpenRecipeName(QWidget* parent, const QString& folder) {
    return OpenFileName(parent, folder);
  }
  virtual std::optional<QString> SaveRecipeName(QWidget* parent, const QString& folder, const QString& proposedName) {
    bool threeChannels = false;
    return SaveFileName(parent, folder, proposedName, threeChannels);
  }
  virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text) = 0;
  // Shows a dialog of the program modally; its result code.
  virtual int Exec(QDialog& dialog) = 0;
  // Shows a dialog of the program beside the main window, which stays usable meanwhile (its view
  // takes drags on the photo), and returns its result code once it is closed. A seam that does
  // not tell the two apart answers it as Exec.
  virtual int ExecBeside(QDialog& dialog) { return Exec(dialog); }
  // Hands an address to the user's browser; false when no browser took it.
  virtual bool OpenUrl(const QUrl& url) = 0;
};

// The program's "Bild öffnen" dialog, with the selected file's preview beside the list.
std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* parent, const QString& folder);

class QtDialogs : public Dialogs {
 public:
  std::optional<QString> OpenFileName(QWidget* parent, const QString& folder) override;
  std::optional<QString> SaveFileName(QWidget* parent, const QString& folder, const QString& proposedName,
                                      bool& threeChannels) override;
  std::optional<QString> OpenRecipeName(QWidget* parent, const QString& folder) override;
  std::optional<QString> SaveRecipeName(QWidget* parent, const QString& folder, const QString& proposedName) override;
  void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override;
  int Exec(QDialog& dialog) override;
  int ExecBeside(QDialog& dialog) override;
  bool OpenUrl(const QUrl& url) override;
};

// A "label|pat;pat|..." filter as Qt file dialog name filters: each entry's label followed by
// its patterns in parentheses, so that a dialog hiding the filter details shows the label exactly
// and filters by the patterns.
QStringList QtNameFilters(std::string_view filter);

}  // namespace mondoray
