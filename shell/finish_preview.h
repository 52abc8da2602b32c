#pragma once
// The toning and the film grain shown on the window's view while their dialogs are open: each
// render writes, row by row in the view's screen form, the bytes that the session's tone or grain
// edit gives the picture (within the selection, as the edit honours it), so that the preview is
// what will be saved. The picture is read, never changed; it must outlive the preview and stay
// as it is meanwhile.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/bitmap.h"
#include "engine/selection_mask.h"
#include "tonal/film_grain.h"
#include "tonal/toning.h"

namespace mondoray {

// The toned colour of each grey level, 0 black to 255 white: the dialog's ramp.
std::array<Rgb, 256> TonedGreys(const ToneSettings& tone);

class TonePreview {
 public:
  // selection: the selection the edit will honour, or nullptr.
  TonePreview(const Bitmap& picture, const SelectionMask* selection);
  TonePreview(const TonePreview&) = delete;
  TonePreview& operator=(const TonePreview&) = delete;

  // The toned picture into its height's rows of blue, green, red bytes, stride bytes apart.
  void Render(const ToneSettings& tone, uint8_t* rows, size_t stride) const;

 private:
  const Bitmap* picture_;
  Bitmap converted_;  // the picture in 24 bits, where it is in neither form the toning reads
  const SelectionMask* selection_;
};

class GrainPreview {
 public:
  // Takes the picture's fingerprint (a pass over it). selection: as for TonePreview.
  GrainPreview(const Bitmap& picture, const SelectionMask* selection);
  GrainPreview(const GrainPreview&) = delete;
  GrainPreview& operator=(const GrainPreview&) = delete;

  // The grained picture's rows are grey bytes (one a pixel), else blue, green, red.
  bool Grey() const { return source_->Format() == PixelFormat::Grey8; }
  // The grained picture into its height's rows, stride bytes apart.
  void Render(const FilmGrainSettings& grain, uint8_t* rows, size_t stride);

 private:
  const Bitmap* source_;
  Bitmap converted_;  // the picture in the form the grain step makes of it, where it differs
  const SelectionMask* selection_;
  uint64_t fingerprint_;
  Bitmap grained_;
};

}  // namespace mondoray
