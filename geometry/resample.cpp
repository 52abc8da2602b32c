/*
 * Resizes a bitmap by choosing a resampler from the filter and the pixel format, then resamples
 * any alpha channel the same way. ResampleTargetSize turns the requested sizes into a checked
 * pixel size. ResampleImageTo allocates the target in the source's format and calls
 * ResampleBitmap, and ResampleTo and Resample wrap that for a Processor. Resample also saves an
 * undo step and replaces the processor's image. ColourDispatch may switch both the working copy
 * and the target to 24-bit RGB, so after ResampleBitmap the target's format can differ from the
 * source's.
 */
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

// Position i holds the name of the filter whose enum value is i; ResampleFilterName and
// ResampleFilterFromName both index this table.
constexpr std::array<std::string_view, kDialogResampleFilterCount> kDialogNames = {
    "None", "Triangle", "Hermite", "Bell", "BSpline", "Lanczos3",
    "Mitchell", "Nearest", "Linear", "FastLinear", "Bilinear", "Bicubic"};

void AllocateOrBadAlloc(Bitmap& bitmap, int width, int height, PixelFormat format) {
  if (!bitmap.Allocate(width, height, format)) throw std::bad_alloc();
}

// Where ResampleFilter::Bilinear or ResampleFilter::Bicubic cannot be served (and for the projection filters), the global
// default takes over; a default that is itself no kernel or fast filter means ResampleFilter::FastLinear.
ResampleFilter Fallback() {
  const ResampleFilter f = Settings().defaultResampleFilter;
  // A default with no kernel that is not FastLinear, such as Bilinear or None, becomes FastLinear.
  // Because of this, ColourDispatch never ends with a filter it cannot serve.
  return f == ResampleFilter::FastLinear || KernelFor(f) ? f : ResampleFilter::FastLinear;
}

// Reached only for a 1x1 source, where every target pixel becomes that one pixel, copied byte by
// byte.
void FillWithPixel(const Bitmap& source, Bitmap& target) {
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
void ColourDispatch(const Bitmap& source, Bitmap& target, ResampleFilter filter, const Bitmap* sourceAlpha,
                    const ResampleProgress& progress, int workers) {
  // An empty source leaves the target as it was.
  if (source.Width() == 0 || source.Height() == 0) return;
  if (source.Width() == 1 && source.Height() == 1) {
    FillWithPixel(source, target);
    return;
  }
  const PixelFormat sf = source.Format(), tf = target.Format();
  if (filter == ResampleFilter::Bilinear || filter == ResampleFilter::Bicubic) {
    // AreaResample is used only when both sides share one of these four formats; any other pair
    // falls through with the fallback filter.
    if (sf == tf && (sf == PixelFormat::Rgb24 || sf == PixelFormat::Grey8 || sf == PixelFormat::Rgb48 || sf == PixelFormat::Grey16)) {
      AreaResample(source, target, filter, sourceAlpha, progress);
      return;
    }
    filter = Fallback();
  } else if (filter == ResampleFilter::ProjectBw || filter == ResampleFilter::ProjectWb) {
    filter = Fallback();
  }

  const Bitmap* work = &source;
  Bitmap converted;
  // Grey 8 or 16 bits on both sides is resampled as it is. Every other pair is worked in 24-bit
  // RGB: a non-RGB source is converted into a copy, and the target is reallocated as Rgb24 at its
  // current size.
  if (!(sf == tf && (sf == PixelFormat::Grey8 || sf == PixelFormat::Grey16))) {
    if (sf != PixelFormat::Rgb24) {
      converted.AssignImage(source);
      converted.SetPixelFormat(PixelFormat::Rgb24);
      work = &converted;
    }
    if (tf != PixelFormat::Rgb24) AllocateOrBadAlloc(target, target.Width(), target.Height(), PixelFormat::Rgb24);
  }
  // FastLinear uses its own resampler; every other filter reaching here has a kernel, and only
  // that path uses workers.
  if (filter == ResampleFilter::FastLinear)
    FastResample(*work, target, progress);
  else
    KernelResample(*work, target, filter, progress, workers);
}

// The value is widened before llabs, so INT_MIN gives 2147483648 instead of overflowing.
int64_t Magnitude(int v) { return std::llabs(static_cast<int64_t>(v)); }

}  // namespace

std::optional<TargetSize> ResampleTargetSize(int sourceWidth, int sourceHeight, int width, int height,
                                             bool maintainAspectRatio) {
  if (width < 0 && height < 0) return std::nullopt;
  // Fitting to the source's proportions needs two explicit positive sizes; -1 or 0 on either side
  // turns it off.
  if (width < 1 || height < 1) maintainAspectRatio = false;
  const int64_t limit = Settings().maxPixels;
  auto refuse = [&](int64_t w, int64_t h) {
    throw Error("cannot resample to " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels: that is more than the limit of " + std::to_string(limit / 1'000'000) + " megapixels");
  };
  // Example: a 400x300 source with width -1 and height 150 gives w = 150 * 400 / 300 = 200.
  int64_t w = width == -1 ? int64_t{height} * sourceWidth / sourceHeight : (width == 0 ? sourceWidth : Magnitude(width));
  if (w < 1) w = 1;
  // w is checked before h is derived from it.
  if (w > INT_MAX) refuse(w, height);
  int64_t h = height == -1 ? w * sourceHeight / sourceWidth : (height == 0 ? sourceHeight : Magnitude(height));
  if (h < 1) h = 1;
  // Example: a 400x300 source asked for 200x200 gives 200 * 300 = 60000 <= 80000, so h = 60000 /
  // 400 = 150, for 200x150.
  if (maintainAspectRatio) {
    // The largest size of the source's proportions inside w x h.
    if (w * sourceHeight <= h * sourceWidth)
      h = std::max<int64_t>(1, w * sourceHeight / sourceWidth);
    else
      w = std::max<int64_t>(1, h * sourceWidth / sourceHeight);
  }
  // The product is taken in 64 bits, so the check itself cannot overflow.
  if (h > INT_MAX || w * h > limit) refuse(w, h);
  return TargetSize{static_cast<int>(w), static_cast<int>(h)};
}

void ResampleBitmap(const Bitmap& source, Bitmap& target, ResampleFilter filter,
                    const ResampleProgress& progress, int workers) {
  if (workers <= 0) workers = WorkerThreads();
  // The same size is a plain copy, whatever the filter.
  if (source.Width() == target.Width() && source.Height() == target.Height()) {
    target.Assign(source);
    return;
  }
  // None copies nearest pixels in every format, including Bilevel.
  if (filter == ResampleFilter::None) {
    NearestCopy(source, target, progress);
  } else if (source.Format() == PixelFormat::Bilevel) {
    Bitmap converted;
    converted.AssignImage(source);
    converted.SetPixelFormat(PixelFormat::Rgb24);
    // Both sides are already Rgb24 when ColourDispatch runs. The alpha channel is taken from the
    // original source, not from the converted copy.
    AllocateOrBadAlloc(target, target.Width(), target.Height(), PixelFormat::Rgb24);
    ColourDispatch(converted, target, filter, source.AlphaChannelIfAny(), progress, workers);
  } else {
    ColourDispatch(source, target, filter, source.AlphaChannelIfAny(), progress, workers);
  }

  // Alpha uses the same filter but reports no progress and passes no alpha of its own.
  if (const Bitmap* sourceAlpha = source.AlphaChannelIfAny()) {
    Bitmap& targetAlpha = target.AlphaChannel();
    if (filter == ResampleFilter::None)
      NearestCopy(*sourceAlpha, targetAlpha, {});
    else
      ColourDispatch(*sourceAlpha, targetAlpha, filter, nullptr, {}, workers);
    targetAlpha.SetFull(sourceAlpha->Full());
  }
}

bool ResampleImageTo(const Bitmap& source, Bitmap& target, int width, int height, ResampleFilter filter,
                     bool maintainAspectRatio, const ResampleProgress& progress) {
  if (source.IsEmpty()) return false;
  const std::optional<TargetSize> size =
      ResampleTargetSize(source.Width(), source.Height(), width, height, maintainAspectRatio);
  if (!size) return false;
  // The target is freed only once a size has been accepted, so a refusal or an exception from
  // ResampleTargetSize leaves it untouched.
  target.FreeImage();
  AllocateOrBadAlloc(target, size->width, size->height, source.Format());
  ResampleBitmap(source, target, filter, progress);
  return true;
}

void ResampleTo(Processor& proc, Bitmap& target, int targetWidth, int targetHeight, ResampleFilter filter,
                bool maintainAspectRatio) {
  ResampleProgress progress;
  // Without a handler the function stays empty, and the resamplers then compute no percentages.
  if (proc.HasProgressHandler()) progress = [&proc](int percent) { proc.Progress(percent); };
  if (ResampleImageTo(proc.Picture(), target, targetWidth, targetHeight, filter, maintainAspectRatio, progress))
    proc.FinishWork();
}

void Resample(Processor& proc, int newWidth, int newHeight, ResampleFilter filter, bool maintainAspectRatio) {
  Bitmap& image = proc.Picture();
  if (image.IsEmpty()) return;
  // These early returns happen before the undo save, so a request with no effect records no undo
  // step.
  if (newWidth == image.Width() && newHeight == image.Height()) return;
  if (newWidth < 0 && newHeight < 0) return;
  if (proc.autoUndo)
    proc.autoUndo->SaveCaptioned(image, "Resample " + std::to_string(newWidth) + ", " + std::to_string(newHeight));
  Bitmap resized;
  ResampleTo(proc, resized, newWidth, newHeight, filter, maintainAspectRatio);
  // The image is replaced only after resampling has finished, so an exception leaves it intact.
  image = std::move(resized);
  proc.Update();
  proc.FinishWork();
}

std::string_view ResampleFilterName(ResampleFilter filter) {
  // Filters beyond the twelve dialog entries have no name and give an empty view.
  return EnumIndex(filter) < kDialogNames.size() ? kDialogNames[EnumIndex(filter)] : std::string_view();
}

std::optional<ResampleFilter> ResampleFilterFromName(std::string_view name) {
  for (int i = 0; i < kDialogResampleFilterCount; ++i) {
    // Example: "LANCZOS3" and "5" both give filter 5.
    if (EqualsIgnoringCase(kDialogNames[static_cast<size_t>(i)], name) || name == std::to_string(i))
      return static_cast<ResampleFilter>(i);
  }
  return std::nullopt;
}

}  // namespace mondoray
