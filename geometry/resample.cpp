#include "geometry/resample.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/errors.h"
#include "engine/parallel_rows.h"
#include "engine/text.h"
#include "geometry/resample_kernels.h"
#include "geometry/resamplers.h"

namespace mondoray {

namespace {

constexpr std::array<std::string_view, kDialogResampleFilterCount> kDialogNames = {
    "None", "Triangle", "Hermite", "Bell", "BSpline", "Lanczos3",
    "Mitchell", "Nearest", "Linear", "FastLinear", "Bilinear", "Bicubic"};

void AllocateOrBadAlloc(TIEBitmap& bitmap, int width, int height, TIEPixelFormat format) {
  if (!bitmap.Allocate(width, height, format)) throw std::bad_alloc();
}

// Where rfBilinear or rfBicubic cannot be served (and for the projection filters), the global
// default takes over; a default that is itself no kernel or fast filter means rfFastLinear.
TResampleFilter Fallback() {
  const TResampleFilter f = IEGlobalSettings().DefaultResampleFilter;
  return f == rfFastLinear || KernelFor(f) ? f : rfFastLinear;
}

void FillWithPixel(const TIEBitmap& source, TIEBitmap& target) {
  source.CopyPaletteTo(target);
  const size_t bytes = static_cast<size_t>(source.BitCount() / 8);
  const uint8_t* pixel = source.GetScanLine(0);
  for (int y = 0; y < target.Height(); ++y) {
    uint8_t* row = target.GetScanLine(y);
    for (int x = 0; x < target.Width(); ++x) std::memcpy(row + static_cast<size_t>(x) * bytes, pixel, bytes);
  }
}

// Chooses the resampler by filter and pixel format; sourceAlpha feeds the alpha rule of the
// area-coverage resampler.
void ColourDispatch(const TIEBitmap& source, TIEBitmap& target, TResampleFilter filter, const TIEBitmap* sourceAlpha,
                    const ResampleProgress& progress, int workers) {
  if (source.Width() == 0 || source.Height() == 0) return;
  if (source.Width() == 1 && source.Height() == 1) {
    FillWithPixel(source, target);
    return;
  }
  const TIEPixelFormat sf = source.PixelFormat(), tf = target.PixelFormat();
  if (filter == rfBilinear || filter == rfBicubic) {
    if (sf == tf && (sf == ie24RGB || sf == ie8g || sf == ie48RGB || sf == ie16g)) {
      AreaResample(source, target, filter, sourceAlpha, progress);
      return;
    }
    filter = Fallback();
  } else if (filter == rfProjectBW || filter == rfProjectWB) {
    filter = Fallback();
  }

  const TIEBitmap* work = &source;
  TIEBitmap converted;
  if (!(sf == tf && (sf == ie8g || sf == ie16g))) {
    if (sf != ie24RGB) {
      converted.AssignImage(source);
      converted.SetPixelFormat(ie24RGB);
      work = &converted;
    }
    if (tf != ie24RGB) AllocateOrBadAlloc(target, target.Width(), target.Height(), ie24RGB);
  }
  if (filter == rfFastLinear)
    FastResample(*work, target, progress);
  else
    KernelResample(*work, target, filter, progress, workers);
}

int64_t Magnitude(int v) { return std::llabs(static_cast<int64_t>(v)); }

}  // namespace

std::optional<TargetSize> ResampleTargetSize(int sourceWidth, int sourceHeight, int width, int height,
                                             bool maintainAspectRatio) {
  if (width < 0 && height < 0) return std::nullopt;
  if (width < 1 || height < 1) maintainAspectRatio = false;
  const int64_t limit = IEGlobalSettings().MaxPixels;
  auto refuse = [&](int64_t w, int64_t h) {
    throw Error("cannot resample to " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels: that is more than the limit of " + std::to_string(limit / 1'000'000) + " megapixels");
  };
  int64_t w = width == -1 ? int64_t{height} * sourceWidth / sourceHeight : (width == 0 ? sourceWidth : Magnitude(width));
  if (w < 1) w = 1;
  if (w > INT_MAX) refuse(w, height);
  int64_t h = height == -1 ? w * sourceHeight / sourceWidth : (height == 0 ? sourceHeight : Magnitude(height));
  if (h < 1) h = 1;
  if (maintainAspectRatio) {
    // The largest size of the source's proportions inside w x h.
    if (w * sourceHeight <= h * sourceWidth)
      h = std::max<int64_t>(1, w * sourceHeight / sourceWidth);
    else
      w = std::max<int64_t>(1, h * sourceWidth / sourceHeight);
  }
  if (h > INT_MAX || w * h > limit) refuse(w, h);
  return TargetSize{static_cast<int>(w), static_cast<int>(h)};
}

void ResampleBitmap(const TIEBitmap& source, TIEBitmap& target, TResampleFilter filter,
                    const ResampleProgress& progress, int workers) {
  if (workers <= 0) workers = WorkerThreads();
  if (source.Width() == target.Width() && source.Height() == target.Height()) {
    target.Assign(source);
    return;
  }
  if (filter == rfNone) {
    NearestCopy(source, target, progress);
  } else if (source.PixelFormat() == ie1g) {
    TIEBitmap converted;
    converted.AssignImage(source);
    converted.SetPixelFormat(ie24RGB);
    AllocateOrBadAlloc(target, target.Width(), target.Height(), ie24RGB);
    ColourDispatch(converted, target, filter, source.AlphaChannelIfAny(), progress, workers);
  } else {
    ColourDispatch(source, target, filter, source.AlphaChannelIfAny(), progress, workers);
  }

  if (const TIEBitmap* sourceAlpha = source.AlphaChannelIfAny()) {
    TIEBitmap& targetAlpha = target.AlphaChannel();
    if (filter == rfNone)
      NearestCopy(*sourceAlpha, targetAlpha, {});
    else
      ColourDispatch(*sourceAlpha, targetAlpha, filter, nullptr, {}, workers);
    targetAlpha.SetFull(sourceAlpha->Full());
  }
}

bool ResampleImageTo(const TIEBitmap& source, TIEBitmap& target, int width, int height, TResampleFilter filter,
                     bool maintainAspectRatio, const ResampleProgress& progress) {
  if (source.IsEmpty()) return false;
  const std::optional<TargetSize> size =
      ResampleTargetSize(source.Width(), source.Height(), width, height, maintainAspectRatio);
  if (!size) return false;
  target.FreeImage();
  AllocateOrBadAlloc(target, size->width, size->height, source.PixelFormat());
  ResampleBitmap(source, target, filter, progress);
  return true;
}

void ResampleTo(TImageProc& proc, TIEBitmap& target, int targetWidth, int targetHeight, TResampleFilter filter,
                bool maintainAspectRatio) {
  ResampleProgress progress;
  if (proc.HasProgressHandler()) progress = [&proc](int percent) { proc.Progress(percent); };
  if (ResampleImageTo(proc.IEBitmap(), target, targetWidth, targetHeight, filter, maintainAspectRatio, progress))
    proc.FinishWork();
}

void Resample(TImageProc& proc, int newWidth, int newHeight, TResampleFilter filter, bool maintainAspectRatio) {
  TIEBitmap& image = proc.IEBitmap();
  if (image.IsEmpty()) return;
  if (newWidth == image.Width() && newHeight == image.Height()) return;
  if (newWidth < 0 && newHeight < 0) return;
  if (proc.AutoUndo)
    proc.SaveUndoCaptioned("Resample " + std::to_string(newWidth) + ", " + std::to_string(newHeight));
  TIEBitmap resized;
  ResampleTo(proc, resized, newWidth, newHeight, filter, maintainAspectRatio);
  image = std::move(resized);
  proc.Update();
  proc.FinishWork();
}

std::string_view ResampleFilterName(TResampleFilter filter) {
  return filter < kDialogResampleFilterCount ? kDialogNames[filter] : std::string_view();
}

std::optional<TResampleFilter> ResampleFilterFromName(std::string_view name) {
  for (int i = 0; i < kDialogResampleFilterCount; ++i) {
    if (EqualsIgnoringCase(kDialogNames[static_cast<size_t>(i)], name) || name == std::to_string(i))
      return static_cast<TResampleFilter>(i);
  }
  return std::nullopt;
}

}  // namespace mondoray
