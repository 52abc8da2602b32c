#pragma once
// Processor: runs operations on an attached image inside the processing frame and keeps the
// undo store. Operations are free functions in their own files taking the processor first,
// e.g. ContrastEqualize(proc, 0.37); each follows the template
//   auto frame = proc.BeginImageProcessing(allowed, caption); if (!frame) return;
//   ... work on frame->work, rows frame->y1 .. y2, reporting proc.Progress(...) ...
//   proc.EndImageProcessing(*frame); proc.FinishWork();

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bitmap.h"
#include "engine/cancel.h"
#include "engine/image_view.h"
#include "engine/selection_mask.h"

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
  RgbColour BackgroundColor() const { return view_ ? view_->Background() : Background; }

  // --- the undo store (index 0 is the oldest snapshot)
  void SaveUndo();
  void SaveUndoCaptioned(const std::string& caption);
  // Returns the image to the newest snapshot, which stays. Nothing with an empty store.
  void Undo();
  void ClearAllUndo() { undo_.clear(); }
  bool CanUndo() const { return !undo_.empty(); }
  int UndoCount() const { return static_cast<int>(undo_.size()); }
  const std::string& UndoCaption(int index) const { return undo_.at(static_cast<size_t>(index)).caption; }
  // Takes effect at the next save; existing snapshots stay.
  void SetUndoLimit(int limit) { undoLimit_ = limit; }

 private:
  struct UndoEntry {
    std::shared_ptr<const Bitmap> snapshot;
    std::string caption;
  };

 public:
  // The undo store as a command found it, kept until the command has succeeded.
  class UndoState {
   public:
    // SaveUndoKeeping took a snapshot (it takes none of a picture under 2 pixels a side, or
    // with an undo limit of 0).
    bool Saved() const { return saved_; }

   private:
    friend class Processor;
    std::vector<UndoEntry> entries_;
    bool saved_ = false;
  };
  // SaveUndo, returning the store as it was before.
  UndoState SaveUndoKeeping();
  // Puts back a store SaveUndoKeeping returned (the command failed) or one taken by TakeUndo.
  void RestoreUndo(UndoState&& state) { undo_ = std::move(state.entries_); }
  // Empties the store, returning what it held.
  UndoState TakeUndo();

  bool autoUndo = false;
  bool autoConvertFormat = true;
  RgbColour Background = kDefaultBackground;
  std::function<void(Processor&, int)> onProgress;
  std::function<void(Processor&)> onFinishWork;

 private:
  Bitmap* bitmap_;
  ImageViewLink* view_ = nullptr;
  int undoLimit_ = 1;
  std::vector<UndoEntry> undo_;
};

}  // namespace mondoray
