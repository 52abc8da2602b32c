/*
 * Keeps a bounded list of picture snapshots and drops the oldest when the list is full. Save
 * returns nothing, so SaveCaptioned and SaveKeeping compare the newest snapshot pointer before and
 * after it to learn whether a snapshot was stored. State holds a copy of the entry list whose
 * shared_ptr snapshots are shared rather than duplicated, so Restore can put an earlier list back
 * cheaply.
 */
#include "engine/undo_store.h"

#include <utility>

namespace mondoray {

void UndoStore::Save(const Bitmap& picture) {
  if (limit_ <= 0) return;
  if (picture.Width() < 2 || picture.Height() < 2) return;
  auto snapshot = std::make_unique<Bitmap>();
  snapshot->Assign(picture);
  while (!entries_.empty() && static_cast<int>(entries_.size()) >= limit_) entries_.erase(entries_.begin());
  entries_.push_back(Entry{std::move(snapshot), std::string()});
}

void UndoStore::SaveCaptioned(const Bitmap& picture, const std::string& caption) {
  if (picture.Width() < 2 || picture.Height() < 2) return;
  const size_t before = entries_.size();
  const Bitmap* newestBefore = before ? entries_.back().snapshot.get() : nullptr;
  Save(picture);
  // When the store is full, one entry is erased and one is added, so the size stays the same and
  // only the pointer comparison shows that a save happened.
  if (!entries_.empty() && (entries_.size() != before || entries_.back().snapshot.get() != newestBefore))
    entries_.back().caption = caption;
}

void UndoStore::Undo(Bitmap& picture) const {
  if (entries_.empty()) return;
  picture.Assign(*entries_.back().snapshot);
}

UndoStore::State UndoStore::SaveKeeping(const Bitmap& picture) {
  State before;
  before.entries_ = entries_;  // shares the snapshots
  const Bitmap* newestBefore = entries_.empty() ? nullptr : entries_.back().snapshot.get();
  Save(picture);
  before.saved_ = !entries_.empty() && entries_.back().snapshot.get() != newestBefore;
  return before;
}

UndoStore::State UndoStore::Take() {
  State taken;
  taken.entries_ = std::move(entries_);
  entries_.clear();
  return taken;
}

}  // namespace mondoray
