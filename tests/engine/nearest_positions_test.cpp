/*
 * Tests NearestSourcePositions, which maps each target index to a source index by truncating the
 * index times the source/target ratio. The ratio is taken as a double and then widened.
 */
#include "engine/nearest_positions.h"

#include <gtest/gtest.h>

#include <vector>

namespace mondoray {
namespace {

TEST(NearestSourcePositions, TruncateTheExtendedProductOfTheDoubleRatio) {
  const struct {
    int source, target;
    std::vector<int> positions;
  } cases[] = {
      {3, 9, {0, 0, 0, 0, 1, 1, 1, 2, 2}},  // the double 3/9 lies below 1/3: 3 and 6 fall one short
      {2, 5, {0, 0, 0, 1, 1}},
      {5, 5, {0, 1, 2, 3, 4}},
      {8, 4, {0, 2, 4, 6}},
      {7, 3, {0, 2, 4}},
      {10, 1, {0}},
      {4, 0, {}},
  };
  // Equal sizes give the identity, and a target of zero gives an empty list.
  for (const auto& c : cases)
    EXPECT_EQ(NearestSourcePositions(c.source, c.target), c.positions) << c.source << " -> " << c.target;
}

}  // namespace
}  // namespace mondoray
