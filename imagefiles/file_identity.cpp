/*
 * Identifies a file by device and inode when stat succeeds, so differently spelled paths and
 * symlinks to one file compare equal. When stat fails, the file is identified by its resolved
 * absolute path instead.
 */
#include "imagefiles/file_identity.h"

#include <sys/stat.h>

#include <filesystem>

namespace mondoray {

FileIdentity IdentifyFile(const std::string& path) {
  FileIdentity identity;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return identity;
  }
  identity.path = ResolvedPath(path);
  return identity;
}

std::string ResolvedPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  // If either call reports an error, the lexically normalised absolute path is used.
  return (error ? absolute.lexically_normal() : resolved).string();
}

}  // namespace mondoray
