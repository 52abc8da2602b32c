#pragma once
// The colour channels a save writes (WriteOptions::channels): the picture as the writer gets it.
// Every picture the conversion makes is grey in three equal channels; one channel holds it whole
// in a third of the room.

#include "engine/bitmap.h"
#include "imagefiles/codec.h"
#include "imagefiles/file_info.h"

namespace mondoray {

// picture itself, or copy holding it converted: under Channels::Auto, for a codec with
// greyChannel, a Rgb24 or Rgb48 picture whose pixels are all grey as Grey8 or Grey16 and a
// Float32 one as Grey8; under Channels::Rgb, a picture in any other format than Rgb24 or Rgb48 as
// Rgb48 when it has 16 bits of grey, else as Rgb24. The alpha channel comes along. Throws
// std::bad_alloc when the copy finds no memory.
const Bitmap& PictureForChannels(const ImageCodec& codec, const Bitmap& picture, Channels channels, Bitmap& copy);

// The colour channels of a pixel format: 1 for Bilevel, Grey8 and Grey16, else 3.
int ColourChannels(PixelFormat format);

}  // namespace mondoray
