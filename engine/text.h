#pragma once
// Case-insensitive handling of the ASCII names users type (steps, formats, filters, extensions),
// and the lists of them that messages offer.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace mondoray {

inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

inline std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// "a, b or c", for a message naming the choices.
inline std::string ListInWords(const std::vector<std::string_view>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i)
    text += std::string(i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + std::string(items[i]);
  return text;
}

}  // namespace mondoray
