/*
 * Splits a filter string into label and pattern pairs and rejects an odd field count.
 */
#include "desktop/file_dialog_filters.h"

#include <stdexcept>

namespace mondoray {

namespace {

// Keeps empty parts: "" gives one empty part, and "a|" gives "a" and "".
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
  const std::vector<std::string> fields = Split(filter, '|');
  // Example: "PNG|*.png;*.gif" gives one entry with two patterns. An empty filter or a trailing
  // '|' leaves an odd count and throws.
  if (fields.size() % 2 != 0) throw std::invalid_argument("file filter: a label without patterns");
  std::vector<FileFilter> entries;
  for (size_t i = 0; i < fields.size(); i += 2) entries.push_back({fields[i], Split(fields[i + 1], ';')});
  return entries;
}

}  // namespace mondoray
