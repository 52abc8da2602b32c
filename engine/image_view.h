#pragma once
// What the processor needs from the view it is attached to, and BitmapView, which holds the
// picture the session edits; the desktop program's view shows it and listens to its changes.

#include <functional>
#include <utility>

#include "engine/bitmap.h"
#include "engine/selection_mask.h"
#include "engine/pixel_format.h"

namespace mondoray {

class ImageViewLink {
 public:
  virtual ~ImageViewLink() = default;
  virtual Bitmap& Picture() = 0;
  // The selection mask, or nullptr when the view has no active selection.
  virtual SelectionMask* ActiveSelection() = 0;
  virtual RgbColour Background() const = 0;
  // Repaint and raise the image-changed notification.
  virtual void Update() = 0;
};

enum class ViewChange { Picture, Selection };

// Holds the picture for a processor. A window that shows the picture listens to OnChange: it is
// raised after every change of the picture (each operation's Update, a new picture) and of the
// selection (made or dropped), so the window never needs its own copy to compare.
class BitmapView : public ImageViewLink {
 public:
  Bitmap& Picture() override { return bitmap_; }
  const Bitmap& Picture() const { return bitmap_; }
  SelectionMask* ActiveSelection() override { return selecting_ ? &mask_ : nullptr; }
  RgbColour Background() const override { return background_; }
  void Update() override {
    if (selecting_ && (mask_.width != bitmap_.Width() || mask_.height != bitmap_.Height())) Deselect();
    Changed(ViewChange::Picture);
  }

  // A rectangular selection, both corners inclusive, clipped to the image.
  void SelectRect(int x1, int y1, int x2, int y2);
  // The selection of mask, which has the image's size.
  void Select(const SelectionMask& mask) {
    mask_ = mask;
    selecting_ = true;
    Changed(ViewChange::Selection);
  }
  void Deselect();
  // The picture with its selection, swapped with saved (a flow that may have to put the old
  // picture back keeps it there meanwhile); raises no change.
  struct Saved {
    Bitmap bitmap;
    SelectionMask mask;
    bool selecting = false;
  };
  void Swap(Saved& saved) {
    std::swap(bitmap_, saved.bitmap);
    std::swap(mask_, saved.mask);
    std::swap(selecting_, saved.selecting);
  }
  bool HasSelection() const { return selecting_ && !mask_.IsEmpty(); }
  bool Selecting() const { return selecting_; }
  void SetBackground(RgbColour color) { background_ = color; }

  std::function<void(ViewChange)> OnChange;

 private:
  void Changed(ViewChange what) {
    if (OnChange) OnChange(what);
  }

  Bitmap bitmap_;
  SelectionMask mask_;
  bool selecting_ = false;
  RgbColour background_ = kDefaultBackground;
};

}  // namespace mondoray
