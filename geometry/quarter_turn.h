#pragma once
// Exact quarter turns of a buffer: every pixel copied whole, no interpolation, any pixel format.

#include "engine/bitmap.h"

namespace mondoray {

enum class TurnDirection { CounterClockwise, Clockwise };

// dest becomes source turned a quarter (source W x H gives H x W, same format and palette).
// Counter-clockwise: source (x, y) goes to (y, W - 1 - x); clockwise: to (H - 1 - y, x).
// dest ends without an alpha channel; source and dest must be different buffers.
void QuarterTurn(const Bitmap& source, Bitmap& dest, TurnDirection direction);

}  // namespace mondoray
