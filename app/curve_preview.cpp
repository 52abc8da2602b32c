/*
 * Keeps a view's display hook in step with three flags, registered, enabled and not locked, and
 * rebuilds the hook in Show after each change. With all three on, the hook runs the operation over
 * the whole displayed bitmap; otherwise it is cleared. Calls made after the view is gone do
 * nothing, because the QPointer then holds null.
 */
#include "app/curve_preview.h"

#include "app/image_view.h"

namespace mondoray {

void CurvePreview::Register(ImageView& view, TIEUtils_IEPreviewEvent applyChanges) {
  view_ = &view;
  applyChanges_ = std::move(applyChanges);
  registered_ = true;
  // A press whose release went elsewhere must not keep the preview away.
  view.ResetPointerState();
  Show();
}

void CurvePreview::Unregister() {
  if (!view_) return;
  registered_ = false;
  view_->SetDisplayProcessing({});
}

void CurvePreview::Lock() {
  updateEnabled_ = false;
  Show();
}

void CurvePreview::Unlock() {
  updateEnabled_ = true;
  Show();
}

void CurvePreview::Toggle(bool on) {
  enabled_ = on;
  Show();
}

void CurvePreview::Refresh() {
  if (registered_ && updateEnabled_ && view_) view_->update();
}

void CurvePreview::ApplyChanges_Once(TImageProc& proc) {
  if (!applyChanges_) return;
  Lock();
  // The local guard unlocks even when the operation throws.
  struct Unlock {
    CurvePreview& preview;
    ~Unlock() { preview.Unlock(); }
  } unlock{*this};
  ::mondoray::ApplyChanges_Once(proc, applyChanges_);
}

void CurvePreview::Show() {
  if (!view_) return;
  if (!registered_ || !enabled_ || !updateEnabled_) {
    view_->SetDisplayProcessing({});
    return;
  }
  // Captures a copy of the operation, so the hook does not depend on this object.
  view_->SetDisplayProcessing([apply = applyChanges_](TIEBitmap& shown) {
    // Inclusive last indices: a 640-pixel-wide bitmap gives 0 to 639.
    apply(shown, nullptr, TEditedRect{0, 0, shown.Width() - 1, shown.Height() - 1}, false);
  });
}

}  // namespace mondoray
