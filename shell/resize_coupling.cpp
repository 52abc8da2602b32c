#include "shell/resize_coupling.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace mondoray {

int EditValue(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  text.remove_prefix(start);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return 0;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::string CoupledSide(std::string_view typed, int thisSide, int otherSide) {
  // The product wraps in 32 bits like the integer arithmetic it comes from.
  const auto product = static_cast<int32_t>(static_cast<uint32_t>(EditValue(typed)) * static_cast<uint32_t>(otherSide));
  const long double quotient = static_cast<long double>(product) / static_cast<long double>(thisSide);
  return std::to_string(std::llrint(quotient));  // the default rounding mode: ties to even
}

}  // namespace mondoray
