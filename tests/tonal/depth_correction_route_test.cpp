#include "tonal/depth_correction_route.h"

#include <gtest/gtest.h>

#include <optional>

namespace mondoray {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;

// The 24 MP photo's padded plane of singles takes 92 MiB; a route takes at most half the room.
TEST(DepthCorrectionRouteTest, TheFastestRouteWhoseBuffersFitInHalfTheRoom) {
  struct Case {
    int width, height;
    bool repeated;
    std::optional<int64_t> room;
    DepthRoute route;
  };
  const Case cases[] = {
      {6000, 4000, false, std::nullopt, DepthRoute::WholeFirstStage},  // room unknown
      {6000, 4000, false, 20000 * kMiB, DepthRoute::WholeFirstStage},
      {6000, 4000, false, 184 * kMiB, DepthRoute::WholeFirstStage},
      {6000, 4000, false, 183 * kMiB, DepthRoute::Blocks},
      {6000, 4000, true, 20000 * kMiB, DepthRoute::TwoPlanes},
      {6000, 4000, true, 368 * kMiB, DepthRoute::TwoPlanes},
      {6000, 4000, true, 367 * kMiB, DepthRoute::WholeFirstStage},  // two planes would not fit
      {6000, 4000, true, 0, DepthRoute::Blocks},
      {16000, 16000, false, 1900 * kMiB, DepthRoute::Blocks},  // near the pixel limit, little room
      {16000, 16000, false, 20000 * kMiB, DepthRoute::WholeFirstStage},
      // The border makes a small picture's plane above 5 bytes a pixel: 4 * 68 * 68 > 5 * 60 * 60.
      {60, 60, false, std::nullopt, DepthRoute::Blocks},
      {70, 70, false, std::nullopt, DepthRoute::WholeFirstStage},
      {60, 60, true, std::nullopt, DepthRoute::TwoPlanes},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDepthRoute(c.width, c.height, c.repeated, c.room), c.route)
        << c.width << "x" << c.height << ", repeated " << c.repeated << ", room " << c.room.value_or(-1);
}

}  // namespace
}  // namespace mondoray
