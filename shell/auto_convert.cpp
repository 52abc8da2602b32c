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

void AutoConvert(TImageProc& proc, const TConversionHooks& hooks) {
  if (hooks.begin) hooks.begin();
  EndGuard guard(hooks.end);
  AdjustGainOffset(proc);
  FilterImage(proc, TFilterType::AutoImageEnhance3, 20);
  FilterImage(proc, TFilterType::WhiteBalance_GrayWorld, 20);
  ConvertToAHGray(proc);
  const TIEBitmap& picture = proc.IEBitmap();
  std::function<void(int)> rowDone;
  if (hooks.rowDone) rowDone = [&](int y) { hooks.rowDone(picture, y); };
  Contrast2(proc, 0.37, rowDone);
}

}  // namespace mondoray
