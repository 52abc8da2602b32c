#include "imagefiles/save_channels.h"

#include <atomic>
#include <new>

#include "engine/byte_tables.h"
#include "engine/parallel_rows.h"
#include "imagefiles/codec.h"

namespace mondoray {

namespace {

bool GreyRow48(const Rgb48* in, uint16_t* out, int width) {
  for (int x = 0; x < width; ++x) {
    if (in[x].r != in[x].g || in[x].g != in[x].b) return false;
    out[x] = in[x].g;
  }
  return true;
}

// One channel of a Rgb24 or Rgb48 picture whose pixels are all grey into grey (Grey8 or Grey16),
// with its alpha channel; false, grey then undefined, when a pixel has colour.
bool GreyCopy(const Bitmap& colour, Bitmap& grey) {
  const bool wide = colour.Format() == PixelFormat::Rgb48;
  const int width = colour.Width();
  AllocateOrThrow(grey, width, colour.Height(), wide ? PixelFormat::Grey16 : PixelFormat::Grey8);
  std::atomic<bool> coloured = false;
  ParallelRows(
      0, colour.Height(), width,
      [&](int y) {
        if (coloured.load(std::memory_order_relaxed)) return;
        const bool rowGrey = wide ? GreyRow48(reinterpret_cast<const Rgb48*>(colour.GetScanLine(y)),
                                              reinterpret_cast<uint16_t*>(grey.GetScanLine(y)), width)
                                  : GreyChannel(colour.GetScanLine(y), static_cast<size_t>(width), grey.GetScanLine(y));
        if (!rowGrey) coloured.store(true, std::memory_order_relaxed);
      },
      [](int) {});
  if (coloured) return false;
  if (const Bitmap* alpha = colour.AlphaChannelIfAny()) {
    Bitmap& copied = grey.AlphaChannel();
    copied.AssignImage(*alpha);
    copied.SetFull(alpha->Full());
  }
  return true;
}

const Bitmap& Converted(const Bitmap& picture, PixelFormat format, Bitmap& copy) {
  copy.Assign(picture);
  copy.SetPixelFormat(format);
  return copy;
}

}  // namespace

const Bitmap& PictureForChannels(const Bitmap& picture, Channels channels, Bitmap& copy) {
  const PixelFormat format = picture.Format();
  try {
    switch (channels) {
      case Channels::Own:
        break;
      case Channels::Auto:
        // A float picture is grey: one channel, where PNG and TIFF would widen it to RGB.
        if (format == PixelFormat::Float32) return Converted(picture, PixelFormat::Grey8, copy);
        if ((format == PixelFormat::Rgb24 || format == PixelFormat::Rgb48) && GreyCopy(picture, copy)) return copy;
        break;
      case Channels::Rgb: {
        const PixelFormat rgb =
            format == PixelFormat::Grey16 || format == PixelFormat::Rgb48 ? PixelFormat::Rgb48 : PixelFormat::Rgb24;
        if (format != rgb) return Converted(picture, rgb, copy);
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    throw CodecError("not enough memory for a copy of the image in its colour channels");
  }
  return picture;
}

}  // namespace mondoray
