#include "shell/auto_convert.h"

#include "shell/filter_step.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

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

void AutoConvert(Processor& proc, const ConversionHooks& hooks) {
  if (hooks.begin) hooks.begin();
  EndGuard guard(hooks.end);
  GainOffsetStretch(proc);
  FilterImage(proc, FilterType::ConversionDepthCorrection, 20);
  FilterImage(proc, FilterType::ConversionGreyWorld, 20);
  GreyByLuminance(proc);
  const Bitmap& picture = proc.Picture();
  std::function<void(int)> rowDone;
  if (hooks.rowDone) rowDone = [&](int y) { hooks.rowDone(picture, y); };
  ContrastEqualize(proc, 0.37, rowDone);
}

}  // namespace mondoray
