#pragma once

#include <cstdint>
#include <vector>

#include "engine/bitmap.h"
#include "engine/processor.h"

namespace mondoray {

// The processor's image (the filtered result) becomes opacityPercent % of itself and (100 - opacityPercent) % of
// source (the image before the filter); a source of another size is scaled to the region by
// nearest-neighbour sampling.
void MergeWithOpacity(Processor& proc, const Bitmap& source, int opacityPercent);

// The blend of the merge at opacity opacityPercent: a channel value becomes
// clamp(Round(filtered * opacityPercent / 100 + before * (100 - opacityPercent) / 100)).
class OpacityBlend {
 public:
  explicit OpacityBlend(int opacityPercent);
  uint8_t operator()(uint8_t filtered, uint8_t before) const { return table_[filtered * 256 + before]; }
  // row[i] := the blend of row[i] (filtered) over before[i], for n bytes.
  void Row(uint8_t* row, const uint8_t* before, int n) const;

 private:
  std::vector<uint8_t> table_;  // [filtered * 256 + before]
  // Whether every pair blends to the whole-number blend rounded, which runs on vector registers.
  bool wholeNumbers_;
  uint16_t weightC_, weightS_;
};

// For a filter that blended its result over the image in its own last stage (possible without
// selection, undo snapshots or a format change): the frame, progress and FinishWork of the merge
// that MergeWithOpacity would have run over the whole image.
void MergeDoneInLastStage(Processor& proc, int opacityPercent);

}  // namespace mondoray
