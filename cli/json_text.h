#pragma once
// JSON output of mondoray-cli (info --json, convert --report). JSON holds Unicode text, while a
// Linux file name is any bytes: a name that is not valid UTF-8 is written readable, with U+FFFD
// for each byte that is not, and exactly, as the hex digits of its bytes under KEY_hex.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace mondoray::cli {

// The value, or JSON null when there is none.
template <typename T>
nlohmann::ordered_json OrNull(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

void SetName(nlohmann::ordered_json& object, const std::string& key, const std::string& name);

// One line of JSON without a line break; any text that is not valid UTF-8 gets U+FFFD.
std::string JsonLine(const nlohmann::ordered_json& value);

}  // namespace mondoray::cli
