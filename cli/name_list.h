#pragma once
// The names of `convert --files-from`: read one at a time as the run asks for them, so a list
// of any length costs the memory of one name.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace mondoray::cli {

class NameList {
 public:
  // "-" is standard input. separator is '\n' or '\0' (--null). Throws UsageError when the list
  // cannot be opened or is a folder.
  NameList(const std::string& path, char separator);

  // The next name, or nothing at the end. Empty entries are passed over. Throws Error naming
  // the list and the entry when reading fails or an entry cannot be a file name.
  std::optional<std::string> Next();

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  char separator_;
  std::unique_ptr<FILE, int (*)(FILE*)> file_;
  size_t entry_ = 0;
};

}  // namespace mondoray::cli
