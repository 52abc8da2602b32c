#pragma once
// The colour channels a save writes (WriteOptions::channels), for the writers that go through a
// copy of the picture. Every picture the conversion makes is grey in three equal channels; one
// channel holds it whole in a third of the room.

#include "engine/bitmap.h"
#include "imagefiles/file_info.h"

namespace mondoray {

// The picture as a format that holds grey as one channel writes it under channels: picture
// itself, or copy holding it converted. Auto: a Rgb24 or Rgb48 picture whose pixels are all grey
// (R = G = B) as Grey8 or Grey16, a Float32 one as Grey8. Rgb: a picture in any format but Rgb24
// and Rgb48 as Rgb48 when it has 16 bits of grey, else as Rgb24. The alpha channel comes along.
// Throws CodecError when the copy finds no memory.
const Bitmap& PictureForChannels(const Bitmap& picture, Channels channels, Bitmap& copy);

}  // namespace mondoray
