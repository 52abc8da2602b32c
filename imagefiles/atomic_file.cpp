#include "imagefiles/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/errors.h"
#include "imagefiles/codec.h"

namespace mondoray {

namespace {

std::string SystemError(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

struct TempFile {
  std::string path;
  bool keep = false;
  ~TempFile() {
    if (!keep && !path.empty()) ::unlink(path.c_str());
  }
};

}  // namespace

void WriteFileAtomically(const std::string& path, const std::function<void(const std::string&)>& write) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw ImageFileError(path, "the folder " + folder.string() + " does not exist");

  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  TempFile temp;
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw ImageFileError(path, SystemError("cannot create a file in the folder"));
  temp.path = pattern;
  ::close(fd);

  try {
    write(temp.path);
  } catch (const ImageFileError&) {
    throw;
  } catch (const std::exception& e) {
    throw ImageFileError(path, e.what());
  }
  // Files get the permissions a newly created file would have, not mkstemp's 0600.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temp.path.c_str(), 0666 & ~mask);
  int syncFd = ::open(temp.path.c_str(), O_RDONLY);
  if (syncFd >= 0) {
    ::fsync(syncFd);
    ::close(syncFd);
  }
  if (::rename(temp.path.c_str(), path.c_str()) != 0) throw ImageFileError(path, SystemError("cannot replace the file"));
  temp.keep = true;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw ImageFileError(path, SystemError("cannot open the file"));
  std::vector<uint8_t> data;
  uint8_t chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.insert(data.end(), chunk, chunk + n);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) throw ImageFileError(path, SystemError("cannot read the file"));
  return data;
}

}  // namespace mondoray
