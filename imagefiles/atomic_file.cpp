#include "imagefiles/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/cancel.h"
#include "engine/errors.h"

namespace mondoray {

namespace {

std::string SystemError(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }

// The named temporary files being written, for the signal handler, which may neither allocate nor
// lock: fixed slots, one for each save in progress (convert runs at most 256 at once).
// Zero-initialised at compile time: a megabyte the program never touches unless it saves.
struct PendingSlot {
  enum : int { kFree, kFilling, kInUse };
  std::atomic<int> state{kFree};
  char path[PATH_MAX]{};
};
constinit PendingSlot pendingSlots[256]{};

extern "C" void RemovePendingAndExit(int signal) {
  for (PendingSlot& slot : pendingSlots)
    if (slot.state.load() == PendingSlot::kInUse) ::unlink(slot.path);
  ::_exit(128 + signal);
}

std::atomic<bool> namedTemporaries{false};

using Writer = std::function<void(const std::string&)>;

// A temporary name made from a mkstemp pattern, removed unless kept, and known to the signal
// handler while it exists (when a slot is free).
class TempName {
 public:
  explicit TempName(std::string pattern) : path_(std::move(pattern)) {}
  ~TempName() {
    if (made_ && !keep_) ::unlink(path_.c_str());
    if (slot_) slot_->state.store(PendingSlot::kFree);
  }
  TempName(const TempName&) = delete;
  TempName& operator=(const TempName&) = delete;

  // make(pattern) turns the pattern's XXXXXX into a fresh name in place and makes the file,
  // returning a value >= 0, or -1 with errno set. Returns make's result.
  template <typename Make>
  int Create(Make make) {
    for (PendingSlot& slot : pendingSlots) {
      int expected = PendingSlot::kFree;
      if (path_.size() >= sizeof slot.path || !slot.state.compare_exchange_strong(expected, PendingSlot::kFilling))
        continue;
      std::memcpy(slot.path, path_.c_str(), path_.size() + 1);
      const int result = make(slot.path);
      if (result < 0) {
        slot.state.store(PendingSlot::kFree);
        return -1;
      }
      slot.state.store(PendingSlot::kInUse);
      slot_ = &slot;
      path_ = slot.path;
      made_ = true;
      return result;
    }
    const int result = make(path_.data());
    made_ = result >= 0;
    return result;
  }
  const std::string& Path() const { return path_; }
  void Keep() { keep_ = true; }

 private:
  std::string path_;
  PendingSlot* slot_ = nullptr;
  bool made_ = false, keep_ = false;
};

// mkstemp's naming for a link: the pattern's XXXXXX become fresh letters, and the name is
// linked to source. 0, or -1 with errno set.
int LinkToFreshName(const char* source, char* pattern) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  char* letters = pattern + std::strlen(pattern) - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint8_t random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    for (int i = 0; i < 6; ++i) letters[i] = kLetters[random[i] % (sizeof kLetters - 1)];
    if (::linkat(AT_FDCWD, source, AT_FDCWD, pattern, AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

std::string FdLink(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Files get the permissions a newly created file would have, not the temporary's 0600.
mode_t CreationMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void RunWriter(const std::string& path, const Writer& write, const std::string& tempPath) {
  try {
    write(tempPath);
    ThrowIfCancelled();  // a cancelled save leaves the old file
  } catch (const ImageFileError&) {
    throw;
  } catch (const OperationCancelled&) {
    throw;
  } catch (const std::exception& e) {
    throw ImageFileError(path, e.what());
  }
}

// An unnamed file in folder that writers reach through /proc/self/fd, or -1 where the file
// system or the kernel has none, or /proc is missing.
int OpenUnnamed(const std::filesystem::path& folder, const std::string& path) {
  if (namedTemporaries.load()) return -1;
  // 0600, not the final mode: the writer opens it again through /proc, which needs write access.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -1;
    throw ImageFileError(path, SystemError("cannot create a file in the folder"));
  }
  if (::access(FdLink(fd).c_str(), F_OK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void WriteUnnamed(int fd, const std::string& path, const std::string& pattern, const Writer& write) {
  const struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  const std::string link = FdLink(fd);
  RunWriter(path, write, link);
  ::fchmod(fd, CreationMode());
  ::fsync(fd);
  // Nothing there: the file gets the target's name at once. Else a hidden name, renamed over
  // the target, since a link cannot replace a file.
  if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
  if (errno != EEXIST) throw ImageFileError(path, SystemError("cannot replace the file"));
  TempName temp(pattern);
  if (temp.Create([&link](char* name) { return LinkToFreshName(link.c_str(), name); }) < 0 ||
      ::rename(temp.Path().c_str(), path.c_str()) != 0)
    throw ImageFileError(path, SystemError("cannot replace the file"));
  temp.Keep();
}

void WriteNamed(const std::string& path, const std::string& pattern, const Writer& write) {
  TempName temp(pattern);
  const int fd = temp.Create(::mkstemp);
  if (fd < 0) throw ImageFileError(path, SystemError("cannot create a file in the folder"));
  ::close(fd);
  RunWriter(path, write, temp.Path());
  ::chmod(temp.Path().c_str(), CreationMode());
  int syncFd = ::open(temp.Path().c_str(), O_RDONLY);
  if (syncFd >= 0) {
    ::fsync(syncFd);
    ::close(syncFd);
  }
  if (::rename(temp.Path().c_str(), path.c_str()) != 0) throw ImageFileError(path, SystemError("cannot replace the file"));
  temp.Keep();
}

}  // namespace

void WriteFileAtomically(const std::string& path, const Writer& write) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw ImageFileError(path, "the folder " + folder.string() + " does not exist");
  std::string hidden = ".";  // built in steps: GCC 12 warns wrongly of an overlap in "." + name
  hidden += target.filename().string();
  hidden += ".XXXXXX";
  const std::string pattern = (folder / hidden).string();
  if (const int fd = OpenUnnamed(folder, path); fd >= 0)
    WriteUnnamed(fd, path, pattern, write);
  else
    WriteNamed(path, pattern, write);
}

void UseNamedTemporaryFiles(bool named) { namedTemporaries.store(named); }

void RemoveTemporaryFilesOnSignals() {
  struct sigaction action {};
  action.sa_handler = RemovePendingAndExit;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction previous {};
    // A signal the program was started to ignore (nohup, a background job) stays ignored.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace mondoray
