/*
 * Runs the fixed black-and-white conversion on the processor's picture, with the caller's hooks
 * around it and an optional copy of the colour stage.
 */
#include "shell/auto_convert.h"

#include "shell/filter_step.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

// Calls the end hook when it leaves scope, so end runs after the steps whether they return or
// throw.
class EndGuard {
 public:
  explicit EndGuard(const std::function<void()>& end) : end_(end) {}
  ~EndGuard() {
    if (end_) end_();
  }
  EndGuard(const EndGuard&) = delete;
  EndGuard& operator=(const EndGuard&) = delete;

 private:
  const std::function<void()>& end_;
};

}  // namespace

void FinishConversion(Processor& proc, const GreyMixSettings& mix, MixCounts* mixCounts,
                      const std::function<void(int y)>& rowDone) {
  GreyMixEqualized(proc, mix, kConversionContrast, mixCounts, rowDone);
}

void AutoConvert(Processor& proc, const ConversionHooks& hooks, const ConversionChoices& choices) {
  // A mix that cannot be made is refused before the photo is touched.
  if (!choices.mix.IsDefault()) WeightsOf(choices.mix);
  if (hooks.begin) hooks.begin();
  // The guard is made only after begin has returned, so end does not run when begin throws.
  EndGuard guard(hooks.end);
  GainOffsetStretch(proc);
  FilterImage(proc, FilterType::ConversionDepthCorrection, 20);
  FilterImage(proc, FilterType::ConversionGreyWorld, 20);
  // Taken before FinishConversion, so the copy holds the colour steps' result without the grey
  // mix.
  if (choices.colourStage) choices.colourStage->Assign(proc.Picture());
  const Bitmap& picture = proc.Picture();
  std::function<void(int)> rowDone;
  if (hooks.rowDone) rowDone = [&](int y) { hooks.rowDone(picture, y); };
  FinishConversion(proc, choices.mix, choices.mixCounts, rowDone);
}

}  // namespace mondoray
