/*
 * Tests the byte look-up tables on interleaved three-byte pixels. MapChannels applies a separate
 * table to each channel in turn, MapBytes applies one table to every byte, and AllGrey answers
 * whether every pixel has three equal bytes. Random tables and data are checked byte by byte
 * against a direct lookup.
 */
#include "engine/byte_tables.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace mondoray {
namespace {

ByteMap RandomMap(std::mt19937& random) {
  ByteMap map;
  for (auto& v : map) v = static_cast<uint8_t>(random());
  return map;
}

// Lengths around the 64-byte blocks, so that every channel phase and every tail is met.
TEST(ByteTablesTest, MapsLikeTheTablesSay) {
  // A fixed seed makes any failure repeatable.
  std::mt19937 random(4);
  const ByteMap blue = RandomMap(random), green = RandomMap(random), red = RandomMap(random);
  for (const size_t pixels : {size_t{1}, size_t{21}, size_t{22}, size_t{64}, size_t{100}, size_t{6001}}) {
    std::vector<uint8_t> bytes(3 * pixels);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    std::vector<uint8_t> channels = bytes, same = bytes;
    MapChannels(channels.data(), pixels, blue, green, red);
    MapBytes(same.data(), same.size(), red);
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Byte i belongs to channel i % 3, and the first byte of a pixel takes the blue table, as in
      // the argument order.
      const ByteMap& map = i % 3 == 0 ? blue : (i % 3 == 1 ? green : red);
      ASSERT_EQ(channels[i], map[bytes[i]]) << pixels << " " << i;
      ASSERT_EQ(same[i], red[bytes[i]]) << pixels << " " << i;
    }
  }
}

TEST(ByteTablesTest, AllGreyFindsAnyColouredPixel) {
  for (const size_t pixels : {size_t{1}, size_t{16}, size_t{22}, size_t{100}, size_t{6001}}) {
    std::vector<uint8_t> bytes(3 * pixels);
    // p * 7 wraps modulo 256 but keeps all three bytes of a pixel equal.
    for (size_t p = 0; p < pixels; ++p) bytes[3 * p] = bytes[3 * p + 1] = bytes[3 * p + 2] = static_cast<uint8_t>(p * 7);
    EXPECT_TRUE(AllGrey(bytes.data(), pixels)) << pixels;
    // The lowest bit is flipped in the first, middle and last pixel, in each channel, so a single
    // differing byte must be found wherever it falls, tails included.
    for (const size_t p : {size_t{0}, pixels / 2, pixels - 1})
      for (int c = 0; c < 3; ++c) {
        std::vector<uint8_t> coloured = bytes;
        coloured[3 * p + c] ^= 1;
        EXPECT_FALSE(AllGrey(coloured.data(), pixels)) << pixels << " " << p << " " << c;
      }
  }
}

}  // namespace
}  // namespace mondoray
