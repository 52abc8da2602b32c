#pragma once
// The end of the conversion (grey mix and contrast) made again and again from a kept colour stage
// while the photographer moves the mix: the hues the colour sliders read are found once, each mix
// then costs a pass over the pixels and one over the result. For a picture without geometry
// edits since the open, a render has the bytes the session's mix edit gives before it replays the
// other edits.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/bitmap.h"
#include "tonal/grey_mix.h"

namespace mondoray {

class MixPreview {
 public:
  // colour: the colour stage (Session::ColourStageAsEdited), in Rgb24.
  explicit MixPreview(Bitmap colour);
  MixPreview(const MixPreview&) = delete;
  MixPreview& operator=(const MixPreview&) = delete;

  int Width() const { return colour_.Width(); }
  int Height() const { return colour_.Height(); }

  // The converted grey of mix into Height() rows of Width() bytes, stride bytes apart; returns
  // the pixels mixed and clipped. Throws Error as WeightsOf, before anything is written.
  MixCounts Render(const GreyMixSettings& mix, uint8_t* rows, size_t stride) const;

  // The hue code the colour sliders read at pixel (x, y), clamped to the picture; kNoHue for a
  // neutral one.
  uint16_t HueAt(int x, int y) const;
  // How strongly the sliders act at (x, y): 0 for a neutral pixel, 1 from half saturation on.
  double SaturationWeightAt(int x, int y) const;

 private:
  Bitmap colour_;
  MixHuePlane hues_;
};

}  // namespace mondoray
