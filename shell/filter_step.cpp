#include "shell/filter_step.h"

#include <algorithm>
#include <new>

#include "engine/merge.h"
#include "engine/text.h"
#include "shell/ui_text.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

const std::array<TFilterInfo, kFilterTypeCount> kFilters = {{
    {TFilterType::Contrast, "Contrast", UI_TEXT("Filters", "Kontrast"),
     [](TImageProc& p, int strength) { Contrast2(p, static_cast<double>(static_cast<long double>(strength) / 10)); }},
    {TFilterType::Tiefen, "Tiefen", UI_TEXT("Filters", "Tiefen Korrektur"),
     [](TImageProc& p, int) { AutoImageEnhance3(p, kTiefenSettings.gamma, kTiefenSettings.saturation); },
     [](TImageProc& p, int opacity) {
       AutoImageEnhance3Blended(p, kTiefenSettings.gamma, kTiefenSettings.saturation, opacity);
     }},
    {TFilterType::AutoEqualize, "AutoEqualize", UI_TEXT("Filters", "Auto Equalize"), [](TImageProc& p, int) { HistAutoEqualize(p); }},
    {TFilterType::AutoSharp, "AutoSharp", UI_TEXT("Filters", "Schärfen"), [](TImageProc& p, int) { AutoSharp(p, kSharpSettings.intensity, kSharpSettings.rate); }},
    {TFilterType::WallisFilter, "WallisFilter", UI_TEXT("Filters", "Wallis Filter"),
     [](TImageProc& p, int) {
       const TWallisSettings& w = kWallisSettings;
       WallisFilter(p, w.winWidth, w.winHeight, w.mean, w.stDev, w.inGain, w.edge, w.limit, w.thresholding);
     }},
    {TFilterType::WhiteBalance_GrayWorld, "WhiteBalance_GrayWorld", "", [](TImageProc& p, int) { WhiteBalance_GrayWorld(p); },
     [](TImageProc& p, int opacity) { WhiteBalance_GrayWorldBlended(p, opacity); }},
    {TFilterType::AutoImageEnhance3, "AutoImageEnhance3", "",
     [](TImageProc& p, int) {
       AutoImageEnhance3(p, kConversionDepthSettings.gamma, kConversionDepthSettings.saturation);
     },
     [](TImageProc& p, int opacity) {
       AutoImageEnhance3Blended(p, kConversionDepthSettings.gamma, kConversionDepthSettings.saturation, opacity);
     }},
}};


// The image as the filter will find it: with a selection, only its bounding box, so that the
// blend puts every pixel over its own earlier value.
void TakeBeforeCopy(TImageProc& proc, TIEBitmap& before) {
  TIEBitmap& image = proc.IEBitmap();
  const TIEMask* mask = proc.Selection();
  if (!mask) {
    before.Assign(image);
    return;
  }
  const int w = mask->X2 - mask->X1 + 1, h = mask->Y2 - mask->Y1 + 1;
  if (!before.Allocate(w, h, image.PixelFormat())) throw std::bad_alloc();
  image.CopyPaletteTo(before);
  image.CopyRectTo(before, mask->X1, mask->Y1, 0, 0, w, h);
}

}  // namespace

const std::array<TFilterInfo, kFilterTypeCount>& Filters() { return kFilters; }

const TFilterInfo& FilterInfo(TFilterType filter) { return kFilters[static_cast<size_t>(filter)]; }

std::optional<TFilterType> FilterTypeFromName(std::string_view name) {
  for (const TFilterInfo& info : kFilters)
    if (EqualsIgnoringCase(name, info.name)) return info.type;
  return std::nullopt;
}

void FilterImage(TImageProc& proc, TFilterType filter, int opacityPercent, int contrastStrength) {
  const TFilterInfo& info = FilterInfo(filter);
  // Blending in the filter's last stage gives the same image and events when nothing else needs
  // the filtered image whole: no undo snapshot of it, no selection to write back, no conversion.
  if (info.runBlended && !proc.AutoUndo && !proc.Selection() && proc.IEBitmap().PixelFormat() == ie24RGB) {
    info.runBlended(proc, opacityPercent);
    return;
  }
  TIEBitmap before;
  TakeBeforeCopy(proc, before);
  info.run(proc, contrastStrength);
  MergeIEBitmap(proc, before, opacityPercent);
}

TPreviewSize OptimizePreviewSize(int width, int height) {
  if (width <= 0 || height <= 0) return {0, 0};
  // The short side may come out 0: the resampler then keeps the picture's own side.
  const auto side = [](int64_t a, int64_t b) { return static_cast<int>(a * 400 / b); };
  if (width > height) return {400, side(height, width)};
  return {side(width, height), 400};
}

}  // namespace mondoray
