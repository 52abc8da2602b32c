#pragma once
// Estimates the quality setting a JPEG was written with from its quantisation tables, by
// comparing them with the example tables of the JPEG standard.

#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mondoray {

// One estimate per table 0 or 1 of the first DQT segment, at most 15. Reads byte by byte from
// the stream's position and stops after that segment, at the end of image or of the stream.
std::vector<int> ReadJpegTableQualities(std::istream& stream);

// The integer mean of the per-table estimates; none when the stream has no usable table.
std::optional<int> EstimateJpegStreamQuality(std::istream& stream);

// The same on a whole file in memory.
std::optional<int> EstimateJpegQuality(std::span<const uint8_t> data);

// The same on a file, read as ReadFileBytes does; throws its ImageFileError.
std::optional<int> EstimateJpegFileQuality(const std::string& path);

}  // namespace mondoray
