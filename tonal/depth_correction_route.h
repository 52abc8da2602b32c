#pragma once
// Which buffers the depth correction holds, chosen by what the picture needs and what memory the
// process may take. Every route gives the same pixels.

#include <cstdint>
#include <optional>

namespace mondoray {

// The picture is processed with this many black columns at its left and rows below it.
inline constexpr int kDepthBorder = 8;

enum class DepthRoute {
  // Two planes of singles over the padded picture: fastest where more pictures follow and reuse
  // them, but fresh memory for a single one.
  TwoPlanes,
  // The first stage kept whole in one plane, the second run in blocks of rows: the fastest for a
  // single picture, within 8 bytes a pixel with the picture itself.
  WholeFirstStage,
  // The first stage kept for the top 7/16 of the blocks and made again below: the least memory.
  Blocks,
};

// For a width x height picture; repeatedWork where more pictures follow (RepeatedWorkExpected);
// room is what the process may still take (AvailableMemory), nullopt where it is not known. A route
// takes at most half the room, since another job may take as much at the same time.
DepthRoute ChooseDepthRoute(int width, int height, bool repeatedWork, std::optional<int64_t> room);

}  // namespace mondoray
