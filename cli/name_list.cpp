#include "cli/name_list.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "cli/usage_error.h"
#include "engine/errors.h"

namespace mondoray::cli {

namespace {
int KeepOpen(FILE*) { return 0; }
}  // namespace

NameList::NameList(const std::string& path, char separator)
    : path_(path == "-" ? "standard input" : path), separator_(separator), file_(stdin, KeepOpen) {
  if (path != "-") {
    file_ = {std::fopen(path.c_str(), "rb"), std::fclose};
    if (!file_) throw UsageError("--files-from " + path + ": " + std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(fileno(file_.get()), &info) == 0 && S_ISDIR(info.st_mode))
    throw UsageError("--files-from " + path + " is a folder, not a list of names");
}

std::optional<std::string> NameList::Next() {
  std::string name;
  for (;;) {
    const int c = std::getc(file_.get());
    if (c == EOF) {
      if (std::ferror(file_.get()))
        throw Error("reading the list " + path_ + " failed after " + std::to_string(entry_) +
                    " names: " + std::strerror(errno));
      if (name.empty()) return std::nullopt;
      break;
    }
    if (c == static_cast<unsigned char>(separator_)) {
      if (name.empty()) continue;
      break;
    }
    // A NUL can be no part of a file name: most likely `find -print0` without --null. A name
    // longer than any path means the list is not a list of names; either way the rest of it
    // cannot be trusted, so the run stops instead of guessing.
    if (c == 0)
      throw Error("the list " + path_ + ": entry " + std::to_string(entry_ + 1) +
                  " holds a NUL byte; NUL-separated lists need --null");
    if (name.size() >= PATH_MAX)
      throw Error("the list " + path_ + ": entry " + std::to_string(entry_ + 1) + " is longer than a path can be (" +
                  std::to_string(PATH_MAX) + " bytes); is it a list of names?");
    name.push_back(static_cast<char>(c));
  }
  ++entry_;
  return name;
}

}  // namespace mondoray::cli
