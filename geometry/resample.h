#pragma once
// Changing the pixel size of an image with one of the named filters: the two operations of the
// processor, the size rule they share, and the resampling core that picks a resampler by filter
// and pixel format.

#include <functional>
#include <optional>
#include <string_view>

#include "engine/bitmap.h"
#include "engine/global_settings.h"
#include "engine/processor.h"

namespace mondoray {

// Receives whole percentages; an empty function means nobody listens, and then nothing is
// computed for it.
using ResampleProgress = std::function<void(int percent)>;

// Replaces the processor's image by a copy of size NewWidth x NewHeight (size rule below).
// Requesting the image's own size does nothing at all.
void Resample(Processor& proc, int newWidth, int newHeight, ResampleFilter filter, bool maintainAspectRatio);
// Writes a resized copy of the processor's image into target (reallocated); the image is unchanged.
void ResampleTo(Processor& proc, Bitmap& target, int targetWidth, int targetHeight, ResampleFilter filter,
                bool maintainAspectRatio);

// The size rule: -1 is proportional to the other side, 0 the source's own size, any other
// negative value its absolute value; results below 1 become 1. Both sizes negative: no size,
// the request has no effect. Throws Error for a size beyond the global pixel limit.
struct TargetSize {
  int width;
  int height;
};
std::optional<TargetSize> ResampleTargetSize(int sourceWidth, int sourceHeight, int width, int height,
                                             bool maintainAspectRatio);

// ResampleTo without a processor and its finish event. Returns false, leaving target as it was,
// for an empty source or a request without effect.
bool ResampleImageTo(const Bitmap& source, Bitmap& target, int width, int height, ResampleFilter filter,
                     bool maintainAspectRatio, const ResampleProgress& progress = {});

// The resampling core: target is already allocated at the wanted size in the source's format and
// may be switched to 24-bit RGB. workers is the thread count of the kernel resampler's horizontal
// pass; 0 takes WorkerThreads(). The result never depends on it.
void ResampleBitmap(const Bitmap& source, Bitmap& target, ResampleFilter filter,
                    const ResampleProgress& progress = {}, int workers = 0);

// The names the resize dialog lists for the first twelve filters ("None" ... "Bicubic").
std::string_view ResampleFilterName(ResampleFilter filter);
// A dialog name (case-insensitive) or a dialog index "0" ... "11".
std::optional<ResampleFilter> ResampleFilterFromName(std::string_view name);
inline constexpr int kDialogResampleFilterCount = 12;

}  // namespace mondoray
