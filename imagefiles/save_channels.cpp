#include "imagefiles/save_channels.h"

#include <atomic>
#include <new>

#include "engine/parallel_rows.h"

namespace mondoray {

namespace {

// One sample of each pixel into out; false when a pixel's channels differ. The differences are
// gathered over the whole row instead of stopping at the first, which lets the loop vectorise.
template <class Pixel, class Sample>
bool GreyRow(const Pixel* in, Sample* out, int width) {
  unsigned colour = 0;
  for (int x = 0; x < width; ++x) {
    colour |= static_cast<unsigned>(in[x].r ^ in[x].g) | static_cast<unsigned>(in[x].g ^ in[x].b);
    out[x] = in[x].g;
  }
  return colour == 0;
}

// One channel of a Rgb24 or Rgb48 picture whose pixels are all grey into grey (Grey8 or Grey16),
// with its alpha channel; false, grey then undefined, when a pixel has colour.
bool GreyCopy(const Bitmap& colour, Bitmap& grey) {
  const bool wide = colour.Format() == PixelFormat::Rgb48;
  if (!grey.Allocate(colour.Width(), colour.Height(), wide ? PixelFormat::Grey16 : PixelFormat::Grey8))
    throw std::bad_alloc();
  std::atomic<bool> coloured = false;
  ParallelRows(
      0, colour.Height(), colour.Width(),
      [&](int y) {
        if (coloured.load(std::memory_order_relaxed)) return;
        const bool rowGrey =
            wide ? GreyRow(reinterpret_cast<const Rgb48*>(colour.GetScanLine(y)),
                           reinterpret_cast<uint16_t*>(grey.GetScanLine(y)), colour.Width())
                 : GreyRow(colour.RGBRow(y), grey.GetScanLine(y), colour.Width());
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

// A copy of picture in format, alpha and all.
const Bitmap& Converted(const Bitmap& picture, PixelFormat format, Bitmap& copy) {
  copy.Assign(picture);
  copy.SetPixelFormat(format);
  return copy;
}

}  // namespace

const Bitmap& PictureForChannels(const ImageCodec& codec, const Bitmap& picture, Channels channels, Bitmap& copy) {
  const PixelFormat format = picture.Format();
  switch (channels) {
    case Channels::Own:
      break;
    case Channels::Auto:
      if (!codec.greyChannel) break;
      // Some writers widen a float picture to RGB: grey it is, and one channel it gets.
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
  return picture;
}

int ColourChannels(PixelFormat format) {
  return format == PixelFormat::Bilevel || format == PixelFormat::Grey8 || format == PixelFormat::Grey16 ? 1 : 3;
}

}  // namespace mondoray
