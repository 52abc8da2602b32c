#pragma once
// UndoStore: snapshots of a picture, each with the caption of the operation it came before,
// up to a limit. The session keeps one for the picture it edits; a processor whose autoUndo
// points at a store has its operations snapshot into it.

#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap.h"

namespace mondoray {

class UndoStore {
 private:
  struct Entry {
    std::shared_ptr<const Bitmap> snapshot;
    std::string caption;
  };

 public:
  // Index 0 is the oldest snapshot. None is taken of a picture under 2 pixels a side, or with
  // a limit of 0.
  void Save(const Bitmap& picture);
  void SaveCaptioned(const Bitmap& picture, const std::string& caption);
  // Returns picture to the newest snapshot, which stays. Nothing with an empty store.
  void Undo(Bitmap& picture) const;
  void Clear() { entries_.clear(); }
  bool CanUndo() const { return !entries_.empty(); }
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::string& Caption(int index) const { return entries_.at(static_cast<size_t>(index)).caption; }
  // Takes effect at the next save; existing snapshots stay.
  void SetLimit(int limit) { limit_ = limit; }

  // The store as a command found it, kept until the command has succeeded.
  class State {
   public:
    // SaveKeeping took a snapshot.
    bool Saved() const { return saved_; }

   private:
    friend class UndoStore;
    std::vector<Entry> entries_;
    bool saved_ = false;
  };
  // Save, returning the store as it was before.
  State SaveKeeping(const Bitmap& picture);
  // Puts back a store SaveKeeping returned (the command failed) or one taken by Take.
  void Restore(State&& state) { entries_ = std::move(state.entries_); }
  // Empties the store, returning what it held.
  State Take();

 private:
  int limit_ = 1;
  std::vector<Entry> entries_;
};

}  // namespace mondoray
