#pragma once
// The nearest-neighbour rule of every scaling by whole pixels: the nearest copy of resampling and
// the merge's scaling of a before-copy of another size.

#include <vector>

namespace mondoray {

// Source position Trunc(ratio * i) for each target position i, with ratio = sourceSize /
// targetSize held as a double and the product taken in extended precision, so an exact multiple
// can fall just below its whole number (3 -> 9 maps 0,0,0,0,1,1,1,2,2).
std::vector<int> NearestSourcePositions(int sourceSize, int targetSize);

}  // namespace mondoray
