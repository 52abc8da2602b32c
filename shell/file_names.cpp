#include "shell/file_names.h"

namespace mondoray {

namespace {
// Only "/" separates folders: a backslash is an ordinary character of a Linux file name.
size_t AfterLastSeparator(const std::string& path) {
  const size_t separator = path.rfind('/');
  return separator == std::string::npos ? 0 : separator + 1;
}
}  // namespace

std::string FolderPart(const std::string& path) { return path.substr(0, AfterLastSeparator(path)); }

std::string FileNamePart(const std::string& path) { return path.substr(AfterLastSeparator(path)); }

std::string DefaultSaveName(const std::string& path) {
  const std::string name = FileNamePart(path);
  const size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + "_bw.jpg";
}

}  // namespace mondoray
