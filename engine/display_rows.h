#pragma once
// What a screen shows of a picture: its rows as 8-bit colour bytes in the buffer's own order
// (blue, green, red), whatever the picture's format. The desktop view keeps its display copy in
// this form, so that the common 24-bit picture is copied row by row.

#include <cstdint>

#include "engine/bitmap.h"

namespace mondoray {

// True for every format a file reader or an operation leaves in the buffer (not PixelFormat::None or
// PixelFormat::Lab, which nothing produces).
bool CanDisplay(PixelFormat format);

// Row `row` of image as width x (B, G, R); black when the format cannot be displayed. The
// alpha channel is not applied: the view shows the pixels the operations work on.
void DisplayRowBGR(const Bitmap& image, int row, uint8_t* bgr);

}  // namespace mondoray

namespace mondoray {

// Rows of 8-bit samples, `channels` interleaved, as a screen copy holds them.
template <typename Byte>
struct DisplayRows {
  Byte* bits;
  int stride;  // bytes from one row to the next
  int width;
  int height;
};

// A smaller copy for the screen: each target pixel is the mean (rounded) of the source pixels
// its area covers, cut at whole source pixels, on several threads. target is at most as wide and
// as high as source.
void ShrinkForDisplay(const DisplayRows<const uint8_t>& source, const DisplayRows<uint8_t>& target, int channels);

}  // namespace mondoray
