#pragma once
// The resize dialog: new width and height of the picture, with or without its proportion, and the
// resampling filter.

#include <QDialog>

#include "engine/global_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace mondoray {

class ResizeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ResizeDialog(QWidget* parent = nullptr);

  // Before each showing: the picture's size now; the edits start from it and the filter from
  // Lanczos3. "Aspect ratio" keeps its state from the last showing.
  void Prepare(int width, int height);

  struct Choice {
    int width;  // 0 when the edit holds no valid integer
    int height;
    ResampleFilter filter;
  };
  Choice Chosen() const;

  QLineEdit& WidthEdit() { return *edit1_; }
  QLineEdit& HeightEdit() { return *edit2_; }
  QCheckBox& AspectRatio() { return *checkBox1_; }
  QComboBox& Filter() { return *comboBox1_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Couple(QLineEdit& typed, QLineEdit& other, int thisSide, int otherSide);

  QLineEdit* edit1_;
  QLineEdit* edit2_;
  QCheckBox* checkBox1_;
  QComboBox* comboBox1_;
  int orgWidth_ = 0;
  int orgHeight_ = 0;
};

}  // namespace mondoray
