/*
 * Writes file names into JSON output. SetName stores the name and, when it is not valid UTF-8, its
 * hex under KEY_hex. JsonLine dumps compact text with invalid bytes replaced.
 */
#include "cli/json_text.h"

namespace mondoray::cli {

namespace {

bool ValidUtf8(const std::string& text) {
  try {
    (void)nlohmann::ordered_json(text).dump();
    return true;
  } catch (const nlohmann::ordered_json::type_error&) {  // 316: invalid UTF-8
    return false;
  }
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const unsigned char c : bytes) {
    // The high nibble comes first: the byte 0xC3 gives "c3".
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

}  // namespace

void SetName(nlohmann::ordered_json& object, const std::string& key, const std::string& name) {
  object[key] = name;
  if (!ValidUtf8(name)) object[key + "_hex"] = Hex(name);
}

std::string JsonLine(const nlohmann::ordered_json& value) {
  // An indent of -1 keeps the whole value on one line.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace mondoray::cli
