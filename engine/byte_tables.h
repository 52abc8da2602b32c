#pragma once
// Bytes mapped through 256-entry tables, 64 at a time where the processor has AVX-512 byte
// permutes, one by one elsewhere; the same bytes either way.

#include <array>
#include <cstddef>
#include <cstdint>

namespace mondoray {

using ByteMap = std::array<uint8_t, 256>;

// Each channel of count pixels in blue, green, red order through its own table.
void MapChannels(uint8_t* bgr, size_t count, const ByteMap& blue, const ByteMap& green, const ByteMap& red);

// Every one of n bytes through the same table.
void MapBytes(uint8_t* bytes, size_t n, const ByteMap& table);

// Whether each of count pixels has three equal channels.
bool AllGrey(const uint8_t* bgr, size_t count);

// The same, and the value of each pixel into grey[0..count) as long as the pixels are grey: the
// one channel of a grey row.
bool GreyChannel(const uint8_t* bgr, size_t count, uint8_t* grey);

}  // namespace mondoray
