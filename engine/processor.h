#pragma once
// Processor: runs operations on an attached image inside the processing frame; the undo store is
// apart (UndoStore). Operations are free functions in their own files taking the processor
// first, e.g. ContrastEqualize(proc, 0.37); each follows the template
//   auto frame = proc.BeginImageProcessing(allowed, caption); if (!frame) return;
//   ... work on frame->work, rows frame->y1 .. y2, reporting proc.Progress(...) ...
//   proc.EndImageProcessing(*frame); proc.FinishWork();

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/bitmap.h"
#include "engine/cancel.h"
#include "engine/image_view.h"
#include "engine/selection_mask.h"
#include "engine/undo_store.h"

namespace mondoray {

// What BeginImageProcessing hands to an operation: process columns x1 <= x < x2 and rows
// y1 <= y < y2 of work. With a selection, work is a copy of its bounding box, owned here and
// freed without writing back when the operation throws.
struct ProcessingFrame {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  SelectionMask* mask = nullptr;
  Bitmap* work = nullptr;
  std::unique_ptr<Bitmap> selectionWork;
};

class Processor {
 public:
  explicit Processor(Bitmap& bitmap) : bitmap_(&bitmap) {}
  explicit Processor(ImageViewLink& view) : bitmap_(&view.Picture()), view_(&view) {}
  Processor(const Processor&) = delete;
  Processor& operator=(const Processor&) = delete;

  Bitmap& Picture() { return view_ ? view_->Picture() : *bitmap_; }

  // --- the frame
  std::optional<ProcessingFrame> BeginImageProcessing(PixelFormatSet allowed, const std::string& caption);
  void EndImageProcessing(ProcessingFrame& frame);
  // Reports 100, then raises onFinishWork.
  void FinishWork();
  void Update();
  // Reports percent to onProgress; throws OperationCancelled when the current thread's cancel
  // flag is raised, before or by the report (the handler may let the user's request in).
  void Progress(int percent) {
    ThrowIfCancelled();
    if (onProgress) onProgress(*this, percent);
    ThrowIfCancelled();
  }
  bool HasProgressHandler() const { return static_cast<bool>(onProgress); }

  // The active, non-empty selection of the attached view, or nullptr.
  SelectionMask* Selection();
  // The attached view's background, else the processor's own.
  RgbColour BackgroundColor() const { return view_ ? view_->Background() : background; }

  // The store operations snapshot into, with their caption, before they change the picture;
  // none while null.
  UndoStore* autoUndo = nullptr;
  bool autoConvertFormat = true;
  RgbColour background = kDefaultBackground;
  std::function<void(Processor&, int)> onProgress;
  std::function<void(Processor&)> onFinishWork;

 private:
  Bitmap* bitmap_;
  ImageViewLink* view_ = nullptr;
};

}  // namespace mondoray
