/*
 * Reads the resize dialog's integer edits and computes the coupled side, so that a typed side
 * keeps the picture's proportion.
 */
#include "desktop/resize_coupling.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstdint>

namespace mondoray {

int EditValue(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  text.remove_prefix(start);
  // std::from_chars rejects a leading '+', so it is stripped here. A "+" alone, or one followed by
  // a non-digit such as "+-5", gives 0.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return 0;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::optional<std::string> CoupledSide(std::string_view typed, int thisSide, int otherSide) {
  if (thisSide <= 0 || otherSide <= 0) return std::nullopt;
  // For example, typing 1000 for a side of 2000 whose other side is 1333 gives 1333000 / 2000 =
  // 666.5, and the tie rounds to the even 666.
  const int64_t product = int64_t{EditValue(typed)} * otherSide;  // no 32-bit wrap for wide sides
  const long double quotient = static_cast<long double>(product) / static_cast<long double>(thisSide);
  // A negative typed value gives a negative quotient, which is clamped to 0.
  const long double limited = std::clamp(quotient, 0.0L, static_cast<long double>(INT32_MAX));
  return std::to_string(std::llrint(limited));  // the default rounding mode: ties to even
}

}  // namespace mondoray
