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

ByteBuffer ReadFileBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ImageFileError(path, SystemError("cannot open the file"));
  // The size is a first guess only: the file may grow while it is read, or not be a plain file.
  struct stat info {};
  const size_t expected = ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  ByteBuffer data;
  ssize_t n = 0;
  try {
    data.Reserve(expected + 1);  // one more, so that reaching the end needs no growth
    do {
      if (data.Capacity() == data.Size()) data.Reserve(size_t{1} << 16);
      n = ::read(fd, data.Data() + data.Size(), data.Capacity() - data.Size());
      if (n > 0) data.SetSize(data.Size() + static_cast<size_t>(n));
    } while (n > 0 || (n < 0 && errno == EINTR));
  } catch (...) {
    ::close(fd);
    throw;
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  if (n < 0) throw ImageFileError(path, SystemError("cannot read the file"));
  return data;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  const ByteBuffer data = ReadFileBytes(path);
  return {data.Bytes().begin(), data.Bytes().end()};
}

}  // namespace mondoray
