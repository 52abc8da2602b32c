#pragma once
// Whether two paths name one file, whatever their spelling: "./a.jpg" and "a.jpg", a symlink
// and its target, a folder reached through a symlinked folder.

#include <sys/types.h>

#include <compare>
#include <string>

namespace mondoray {

struct FileIdentity {
  bool exists = false;  // the file exists: device and inode say which it is
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;  // otherwise: its absolute path, symlinks in its existing folders resolved

  auto operator<=>(const FileIdentity&) const = default;
};

FileIdentity IdentifyFile(const std::string& path);
// The absolute path, symlinks in its existing folders resolved (lexically normal where that fails).
std::string ResolvedPath(const std::string& path);

}  // namespace mondoray
