#pragma once
// What the processor needs from the view it is attached to, and BitmapView, which holds the
// picture the session edits; the desktop program's view shows it and listens to its changes.

#include <functional>
#include <utility>

#include "engine/bitmap.h"
#include "engine/mask.h"
#include "engine/pixel_format.h"

namespace mondoray {

class IImageView {
 public:
  virtual ~IImageView() = default;
  virtual TIEBitmap& IEBitmap() = 0;
  // The selection mask, or nullptr when the view has no active selection.
  virtual TIEMask* SelectionMask() = 0;
  virtual TColor Background() const = 0;
  // Repaint and raise the image-changed notification.
  virtual void Update() = 0;
};

enum class TViewChange { Picture, Selection };

// Holds the picture for a processor. A window that shows the picture listens to OnChange: it is
// raised after every change of the picture (each operation's Update, a new picture) and of the
// selection (made or dropped), so the window never needs its own copy to compare.
class BitmapView : public IImageView {
 public:
  TIEBitmap& IEBitmap() override { return bitmap_; }
  const TIEBitmap& IEBitmap() const { return bitmap_; }
  TIEMask* SelectionMask() override { return selecting_ ? &mask_ : nullptr; }
  TColor Background() const override { return background_; }
  void Update() override {
    if (selecting_ && (mask_.Width != bitmap_.Width() || mask_.Height != bitmap_.Height())) Deselect();
    Changed(TViewChange::Picture);
  }

  // A rectangular selection, both corners inclusive, clipped to the image.
  void SelectRect(int x1, int y1, int x2, int y2);
  // The selection of mask, which has the image's size.
  void Select(const TIEMask& mask) {
    mask_ = mask;
    selecting_ = true;
    Changed(TViewChange::Selection);
  }
  void Deselect();
  // The picture with its selection, swapped with saved (a flow that may have to put the old
  // picture back keeps it there meanwhile); raises no change.
  struct Saved {
    TIEBitmap bitmap;
    TIEMask mask;
    bool selecting = false;
  };
  void Swap(Saved& saved) {
    std::swap(bitmap_, saved.bitmap);
    std::swap(mask_, saved.mask);
    std::swap(selecting_, saved.selecting);
  }
  bool HasSelection() const { return selecting_ && !mask_.IsEmpty(); }
  bool Selecting() const { return selecting_; }
  void SetBackground(TColor color) { background_ = color; }

  std::function<void(TViewChange)> OnChange;

 private:
  void Changed(TViewChange what) {
    if (OnChange) OnChange(what);
  }

  TIEBitmap bitmap_;
  TIEMask mask_;
  bool selecting_ = false;
  TColor background_ = clBtnShadow;
};

}  // namespace mondoray
