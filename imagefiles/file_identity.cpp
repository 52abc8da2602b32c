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
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  identity.path = (error ? absolute.lexically_normal() : resolved).string();
  return identity;
}

}  // namespace mondoray
