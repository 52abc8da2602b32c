#include "imagefiles/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "engine/errors.h"
#include "engine/global_settings.h"
#include "engine/large_buffer.h"

namespace mondoray {

namespace {

// A file from this size on is read beside the faulting of its buffer.
constexpr off_t kPrefaultFileFrom = off_t{4} << 20;

std::string SystemError(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

const char* FileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "a special file";
}

}  // namespace

uint64_t LargestImageFileSize() {
  // Sixteen bytes a pixel holds the widest uncompressed layout of any reader (eight 16-bit
  // samples); the margin is for headers, metadata and previews.
  constexpr uint64_t kBytesPerPixel = 16, kMargin = uint64_t{64} << 20;
  return static_cast<uint64_t>(Settings().maxPixels) * kBytesPerPixel + kMargin;
}

ByteBuffer ReadFileBytes(const std::string& path) {
  // Non-blocking, so that opening a FIFO returns at once; the type check below refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw ImageFileError(path, SystemError("cannot open the file"));
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw ImageFileError(path, SystemError("cannot open the file"));
  // A device, FIFO or socket may never end (/dev/zero) or never answer.
  if (!S_ISREG(info.st_mode))
    throw ImageFileError(path, std::string("not a regular file (") + FileKind(info.st_mode) + ")");
  const uint64_t limit = LargestImageFileSize();
  const auto tooLarge = [&](uint64_t size) {
    return ImageFileError(path, "the file is " + std::to_string(size) + " bytes, larger than any image within the limit of " +
                                    std::to_string(Settings().maxPixels / 1'000'000) + " megapixels can be");
  };
  if (static_cast<uint64_t>(info.st_size) > limit) throw tooLarge(static_cast<uint64_t>(info.st_size));
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The size is a first guess only: the file may grow while it is read.
  ByteBuffer data;
  data.Reserve(static_cast<size_t>(info.st_size) + 1);  // one more, so that reaching the end needs no growth
  // The other core faults the fresh buffer's pages in from the end while the reads fill it.
  std::optional<PrefaultInBackground> prefault;
  if (info.st_size >= kPrefaultFileFrom) prefault.emplace(data.Data(), data.Capacity());
  ssize_t n = 0;
  do {
    if (data.Size() > limit) throw tooLarge(data.Size());
    if (data.Capacity() == data.Size()) data.Reserve(size_t{1} << 16);
    n = ::read(fd, data.Data() + data.Size(), data.Capacity() - data.Size());
    if (n > 0) data.SetSize(data.Size() + static_cast<size_t>(n));
  } while (n > 0 || (n < 0 && errno == EINTR));
  if (n < 0) throw ImageFileError(path, SystemError("cannot read the file"));
  return data;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  const ByteBuffer data = ReadFileBytes(path);
  return {data.Bytes().begin(), data.Bytes().end()};
}

}  // namespace mondoray
