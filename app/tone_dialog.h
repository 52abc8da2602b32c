#pragma once
// The toning dialog ("Tonung"): a preset or free colours for the shadows and the highlights (hue
// and saturation each, with a swatch of the tint), the balance between them, the strength, and a
// ramp of the 256 greys as they will be toned. It stays beside the main window, whose view shows
// the toned picture; changes are coalesced into one render of the latest settings.

#include <QTimer>
#include <array>

#include "app/beside_dialog.h"
#include "shell/finish_preview.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace mondoray {

class TrackBar;
class ToneRamp;

class ToneDialog : public BesideDialog {
  Q_OBJECT

 public:
  enum Part { Shadows, Highlights };

  explicit ToneDialog(QWidget* parent = nullptr);

  // Readies the dialog for a showing; it keeps the settings of the last one.
  void Prepare();
  const ToneSettings& Settings() const { return tone_; }

  QComboBox& Preset() { return *preset_; }
  TrackBar& Hue(Part part) { return *hues_.at(part); }
  TrackBar& Saturation(Part part) { return *saturations_.at(part); }
  TrackBar& Balance() { return *balance_; }
  TrackBar& Strength() { return *strength_; }
  // The toned greys the ramp shows, black to white.
  const std::array<Rgb, 256>& RampColours() const;
  QPushButton& OkButton() { return *ok_; }

 signals:
  // The settings changed: once for a burst of changes, when the event loop is free again.
  void SettingsChanged();

 private:
  // A colour, the balance or the strength was moved by the user.
  void ControlsMoved();
  // The controls, swatches, values and ramp show tone_; set from code, they ask for no render.
  void ShowSettings();
  void Changed();

  ToneSettings tone_;
  std::string chosen_;  // the preset chosen last from the list
  QComboBox* preset_;
  std::array<TrackBar*, 2> hues_{}, saturations_{};
  std::array<QLabel*, 2> hueValues_{}, saturationValues_{}, swatches_{};
  TrackBar* balance_;
  TrackBar* strength_;
  QLabel* balanceValue_;
  QLabel* strengthValue_;
  ToneRamp* ramp_;
  QPushButton* ok_;
  QTimer renderTimer_;
};

}  // namespace mondoray
