#pragma once
// The automatic black-and-white conversion every opened photo goes through.

#include <functional>

#include "engine/processor.h"
#include "tonal/grey_mix.h"

namespace mondoray {

// What the caller does around the conversion. begin runs first (the desktop program locks
// painting); end runs last in every case, also when a step throws, before the exception
// propagates (it restores the cursor, re-enables the commands and unlocks painting); it must
// not throw. rowDone(picture, y) follows each row of the picture as soon as the last step has
// written it, on several threads at once (the desktop program copies it for the screen while it
// is at hand).
struct ConversionHooks {
  std::function<void()> begin = {};
  std::function<void()> end = {};
  std::function<void(const Bitmap& picture, int y)> rowDone = {};
};

// What the conversion makes beyond the grey picture.
struct ConversionChoices {
  // The grey step: the default is the grey conversion by luminance.
  GreyMixSettings mix = {};
  // Receives the picture as it is before the grey step (the colour stage), from which a new mix
  // remakes the picture without running the colour steps again.
  Bitmap* colourStage = nullptr;
  // Receives the pixels the grey step mixed and clipped.
  MixCounts* mixCounts = nullptr;
};

// On the processor's image, in this order: gain/offset spread; depth correction (gamma 0.35,
// saturation 85) blended in at 20 %; grey-world balance blended in at 20 %; grey conversion (the
// grey mix); contrast 0.37. Each step reports its own progress through the processor.
void AutoConvert(Processor& proc, const ConversionHooks& hooks = {}, const ConversionChoices& choices = {});
// The conversion's last two steps on a picture at its colour stage: the grey mix and the contrast.
// rowDone as in ConversionHooks.
void FinishConversion(Processor& proc, const GreyMixSettings& mix, MixCounts* mixCounts = nullptr,
                      const std::function<void(int y)>& rowDone = {});
inline constexpr double kConversionContrast = 0.37;
// The parts of AutoConvert that each report 0..100 and then finish: the five operations and the
// two blends.
inline constexpr int kConversionStages = 7;

}  // namespace mondoray
