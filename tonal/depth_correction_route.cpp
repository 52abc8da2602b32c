/*
 * Picks the depth correction's buffers: two planes when more pictures follow and they fit, else
 * the whole first stage when it fits, else blocks.
 */
#include "tonal/depth_correction_route.h"

namespace mondoray {

DepthRoute ChooseDepthRoute(int width, int height, bool repeatedWork, std::optional<int64_t> room) {
  const int64_t pixels = int64_t{width} * height;
  const int64_t plane = int64_t{width + kDepthBorder} * (height + kDepthBorder) * static_cast<int64_t>(sizeof(float));
  // An unknown room fits any size; otherwise a route may take half of it.
  const auto fits = [&](int64_t bytes) { return !room || bytes <= *room / 2; };
  if (repeatedWork && fits(2 * plane)) return DepthRoute::TwoPlanes;
  // The picture's 3 bytes a pixel and the plane within 8.
  if (3 * pixels + plane <= 8 * pixels && fits(plane)) return DepthRoute::WholeFirstStage;
  return DepthRoute::Blocks;
}

}  // namespace mondoray
