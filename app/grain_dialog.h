#pragma once
// The film grain dialog ("Filmkorn"): the grains' size, the strength, how much the mid-tones are
// favoured over deep shadows and highlights, and a fixed seed for another grain of the same photo.
// It stays beside the main window, whose view shows the grain exactly as it will be saved;
// changes are coalesced into one render of the latest settings.

#include <QTimer>

#include "app/beside_dialog.h"
#include "shell/finish_preview.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace mondoray {

class TrackBar;

class GrainDialog : public BesideDialog {
  Q_OBJECT

 public:
  explicit GrainDialog(QWidget* parent = nullptr);

  // Readies the dialog for a showing; it keeps the settings of the last one.
  void Prepare();
  // The grain the controls show.
  FilmGrainSettings Settings() const;

  QDoubleSpinBox& Size() { return *size_; }
  TrackBar& Strength() { return *strength_; }
  TrackBar& Bias() { return *bias_; }
  QSpinBox& Seed() { return *seed_; }
  QPushButton& OkButton() { return *ok_; }

 signals:
  // The settings changed: once for a burst of changes, when the event loop is free again.
  void SettingsChanged();

 private:
  // A control was changed by the user: a render is asked for, unless one is asked for already.
  void Changed();
  void ShowValues();

  QDoubleSpinBox* size_;
  TrackBar* strength_;
  TrackBar* bias_;
  QLabel* strengthValue_;
  QLabel* biasValue_;
  QSpinBox* seed_;
  QPushButton* ok_;
  QTimer renderTimer_;
};

}  // namespace mondoray
