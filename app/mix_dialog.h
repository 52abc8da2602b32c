#pragma once
// The black-and-white mix dialog ("Schwarzweiß-Mischung"): the base weights (luminance,
// panchromatic, a film, or a free mix of three percentages), a colour filter and eight colour
// sliders. It stays beside the main window, whose view shows each mix on the whole picture and
// turns drags on the photo into moves of the sliders (BeginDrag, DragTo). Changes are coalesced:
// however many come while a render runs, they ask for one render of the latest settings.

#include <QTimer>
#include <array>

#include "app/beside_dialog.h"
#include "shell/mix_preview.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace mondoray {

class TrackBar;

class MixDialog : public BesideDialog {
  Q_OBJECT

 public:
  explicit MixDialog(QWidget* parent = nullptr);

  // Readies the dialog for a showing: the controls show mix; replays says that the edits made
  // after the conversion will be made again on OK, which a note then tells.
  void Prepare(const GreyMixSettings& mix, bool replays);
  // The mix the controls show.
  GreyMixSettings Settings() const;
  // What the render now shown clipped.
  void ShowCounts(const MixCounts& counts);

  // A drag on the photo began on a pixel of this hue code and saturation weight; it has gone up
  // by up logical pixels since (down for negative values).
  void BeginDrag(uint16_t hueCode, double saturationWeight);
  void DragTo(double up);

  QComboBox& Base() { return *base_; }
  QSpinBox& Weight(int channel) { return *weights_.at(static_cast<size_t>(channel)); }
  QComboBox& Filter() { return *filter_; }
  TrackBar& Slider(int colour) { return *sliders_.at(static_cast<size_t>(colour)); }
  QLabel& Clipped() { return *clipped_; }
  QLabel& ReplayNote() { return *replayNote_; }
  QPushButton& ResetButton() { return *reset_; }
  QPushButton& OkButton() { return *ok_; }

 signals:
  // The settings changed: once for a burst of changes, when the event loop is free again.
  void MixChanged();

 private:
  // A control was changed by the user: a render is asked for, unless one is asked for already.
  void Changed();
  // The controls show mix; set from code, they ask for no render.
  void ShowSettings(const GreyMixSettings& mix);
  void ShowSliderValue(int colour);
  // The free mix's boxes are on for a free mix only; OK only for a mix that makes a picture.
  void UpdateState();

  QComboBox* base_;
  std::array<QSpinBox*, 3> weights_{};
  QComboBox* filter_;
  std::array<TrackBar*, kMixColourCount> sliders_{};
  std::array<QLabel*, kMixColourCount> values_{};
  QLabel* clipped_;
  QLabel* replayNote_;
  QPushButton* reset_;
  QPushButton* ok_;
  QTimer renderTimer_;
  int shownBase_ = 0;  // the base list's entry before the user's latest choice
  std::array<int, kMixColourCount> atPress_{};
  uint16_t dragHue_ = kNoHue;
  double dragWeight_ = 0;
};

}  // namespace mondoray
