#pragma once
// The live preview of a pixel operation on the main view: registered on a view, it shows the
// view's displayed pixels processed by the operation on every repaint, within the selection,
// without touching the picture. Locked or toggled off, the view shows the plain picture.

#include <QPointer>

#include "app/image_view.h"
#include "curves/apply_changes.h"
#include "engine/image_proc.h"

namespace mondoray {

class CurvePreview {
 public:
  CurvePreview() = default;
  CurvePreview(const CurvePreview&) = delete;
  CurvePreview& operator=(const CurvePreview&) = delete;
  ~CurvePreview() {
    if (registered_) Unregister();
  }

  void Register(ImageView& view, TIEUtils_IEPreviewEvent applyChanges);
  // The view shows the plain picture again; nothing without a view.
  void Unregister();
  void Lock();
  void Unlock();
  void Toggle(bool on);
  // The operation's result changed (a curve moved): show it.
  void Refresh();
  // Runs the operation once on the processor's picture through its selection; the preview is
  // locked meanwhile and unlocked on every exit. The caller saves an undo snapshot first.
  void ApplyChanges_Once(TImageProc& proc);

  bool Registered() const { return registered_; }

 private:
  void Show();

  QPointer<ImageView> view_;  // the view may go first when the program ends
  TIEUtils_IEPreviewEvent applyChanges_;
  bool registered_ = false;
  bool enabled_ = true;
  bool updateEnabled_ = true;
};

}  // namespace mondoray
