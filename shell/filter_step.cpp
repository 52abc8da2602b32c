#include "shell/filter_step.h"

#include <algorithm>
#include <new>

#include "engine/merge.h"
#include "engine/text.h"
#include "shell/ui_text.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

const std::array<FilterInfo, kFilterTypeCount> kFilters = {{
    {FilterType::ContrastEqualize, "contrast", "Contrast", UI_TEXT("Filters", "Kontrast"),
     [](Processor& p, int strength) { ContrastEqualize(p, static_cast<double>(static_cast<long double>(strength) / 10)); }},
    {FilterType::DepthCorrection, "depth", "Tiefen", UI_TEXT("Filters", "Tiefen Korrektur"),
     [](Processor& p, int) { DepthCorrection(p, kTiefenSettings.gamma, kTiefenSettings.saturation); },
     [](Processor& p, int opacity) {
       DepthCorrectionBlended(p, kTiefenSettings.gamma, kTiefenSettings.saturation, opacity);
     }},
    {FilterType::AutoEqualize, "auto-equalize", "AutoEqualize", UI_TEXT("Filters", "Auto Equalize"), [](Processor& p, int) { AutoEqualize(p); }},
    {FilterType::EdgeSharpen, "sharpen", "AutoSharp", UI_TEXT("Filters", "Schärfen"), [](Processor& p, int) { EdgeSharpen(p, kSharpSettings.intensity, kSharpSettings.rate); }},
    {FilterType::WallisFilter, "wallis", "WallisFilter", UI_TEXT("Filters", "Wallis Filter"),
     [](Processor& p, int) {
       const WallisSettings& w = kWallisSettings;
       WallisFilter(p, w.winWidth, w.winHeight, w.mean, w.stDev, w.inGain, w.edge, w.limit, w.thresholding);
     }},
    {FilterType::ConversionGreyWorld, "grey-world", "WhiteBalance_GrayWorld", "", [](Processor& p, int) { GreyWorldBalance(p); },
     [](Processor& p, int opacity) { GreyWorldBalanceBlended(p, opacity); }},
    {FilterType::ConversionDepthCorrection, "conversion-depth", "AutoImageEnhance3", "",
     [](Processor& p, int) {
       DepthCorrection(p, kConversionDepthSettings.gamma, kConversionDepthSettings.saturation);
     },
     [](Processor& p, int opacity) {
       DepthCorrectionBlended(p, kConversionDepthSettings.gamma, kConversionDepthSettings.saturation, opacity);
     }},
}};


// The image as the filter will find it: with a selection, only its bounding box, so that the
// blend puts every pixel over its own earlier value.
void TakeBeforeCopy(Processor& proc, Bitmap& before) {
  Bitmap& image = proc.Picture();
  const SelectionMask* mask = proc.Selection();
  if (!mask) {
    before.Assign(image);
    return;
  }
  const int w = mask->x2 - mask->x1 + 1, h = mask->y2 - mask->y1 + 1;
  if (!before.Allocate(w, h, image.Format())) throw std::bad_alloc();
  image.CopyPaletteTo(before);
  image.CopyRectTo(before, mask->x1, mask->y1, 0, 0, w, h);
}

}  // namespace

const std::array<FilterInfo, kFilterTypeCount>& Filters() { return kFilters; }

const FilterInfo& FilterInfoOf(FilterType filter) { return kFilters[static_cast<size_t>(filter)]; }

std::optional<FilterType> FilterTypeFromName(std::string_view name) {
  for (const FilterInfo& info : kFilters)
    if (EqualsIgnoringCase(name, info.name) || EqualsIgnoringCase(name, info.oldName)) return info.type;
  return std::nullopt;
}

void FilterImage(Processor& proc, FilterType filter, int opacityPercent, int contrastStrength) {
  const FilterInfo& info = FilterInfoOf(filter);
  // Blending in the filter's last stage gives the same image and events when nothing else needs
  // the filtered image whole: no undo snapshot of it, no selection to write back, no conversion.
  if (info.runBlended && !proc.autoUndo && !proc.Selection() && proc.Picture().Format() == PixelFormat::Rgb24) {
    info.runBlended(proc, opacityPercent);
    return;
  }
  Bitmap before;
  TakeBeforeCopy(proc, before);
  info.run(proc, contrastStrength);
  MergeWithOpacity(proc, before, opacityPercent);
}

PreviewSize OptimizePreviewSize(int width, int height) {
  if (width <= 0 || height <= 0) return {0, 0};
  // The short side may come out 0: the resampler then keeps the picture's own side.
  const auto side = [](int64_t a, int64_t b) { return static_cast<int>(a * 400 / b); };
  if (width > height) return {400, side(height, width)};
  return {side(width, height), 400};
}

}  // namespace mondoray
