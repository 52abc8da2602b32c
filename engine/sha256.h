#pragma once
// SHA-256 (FIPS 180-4), for the fingerprints a run reports of the files it was given, such as
// the recipe a convert replayed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mondoray {

class Sha256 {
 public:
  Sha256();
  void Add(std::string_view bytes);
  // The digest of everything added; the object is spent afterwards.
  std::array<uint8_t, 32> Finish();

 private:
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes added
};

// The digest of bytes as 64 lower-case hexadecimal digits, as sha256sum prints it.
std::string Sha256Hex(std::string_view bytes);

}  // namespace mondoray
