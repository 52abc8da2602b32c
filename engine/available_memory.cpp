/*
 * Works out how much more memory the process may take as the least of several readings:
 * MemAvailable from /proc/meminfo, the room left in each memory control group from the process's
 * own group up to the mount root, and the room its address-space limit leaves. Each reading is
 * optional, and TakeLeast folds them so that a missing one drops out instead of making the whole
 * answer nullopt. A thread-local limit set by ScopedMemoryLimit starts the fold, so it caps the
 * result only on the thread that set it.
 */
#include "engine/available_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mondoray {

namespace {

// The bytes of the innermost ScopedMemoryLimit on this thread; empty outside any scope, so then it
// takes no part in the least.
thread_local std::optional<int64_t> tLimit;

// A file that cannot be opened gives empty text, from which Number reads no value.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A whole number at the start of text, after blanks.
std::optional<int64_t> Number(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::nullopt;
  int64_t value = 0;
  // from_chars stops at the first character that is not a digit, so "16384 kB" reads 16384; "max",
  // empty text or a value too large for int64_t gives nullopt.
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (error != std::errc()) return std::nullopt;
  return value;
}

void TakeLeast(std::optional<int64_t>& least, std::optional<int64_t> value) {
  // A missing value is skipped; the first value present becomes the least.
  if (value) least = least ? std::min(*least, *value) : *value;
}

// Whether a comma-separated list holds name.
bool Listed(std::string_view list, std::string_view name) {
  // at may reach list.size() so that the last item is compared too; for "cpu,memory", at 0
  // compares "cpu" and at 4 compares "memory".
  for (size_t at = 0; at <= list.size();) {
    const size_t end = std::min(list.find(',', at), list.size());
    if (list.substr(at, end - at) == name) return true;
    at = end + 1;
  }
  return false;
}

// The room of a control group and of every group above it, as files limit and used give it.
void TakeGroupRooms(std::optional<int64_t>& least, const std::filesystem::path& root, std::string_view group,
                    const char* limit, const char* used) {
  // relative_path drops the group's leading '/', because appending an absolute path to root would
  // replace root instead of extending it.
  std::filesystem::path dir = root / std::filesystem::path(group).relative_path();
  for (;;) {
    TakeLeast(least, ControlGroupRoom(FileText(dir / limit), FileText(dir / used)));
    // Walks up one directory at a time so that every ancestor's limit counts; it stops once root's
    // files are read or at a path that has no parent.
    if (dir == root || dir.parent_path() == dir) return;
    dir = dir.parent_path();
  }
}

// The groups of /proc/self/cgroup: the unified hierarchy (cgroup v2, "0::PATH") and the memory
// controller's own (v1, "N:memory:PATH"), whichever the system mounts.
std::optional<int64_t> ControlGroupsRoom() {
  std::istringstream lines(FileText("/proc/self/cgroup"));
  std::optional<int64_t> least;
  for (std::string line; std::getline(lines, line);) {
    // A line is id:controllers:path; a line with fewer than two colons is skipped, and any further
    // colons stay in the path.
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
    const std::string_view group = std::string_view(line).substr(second + 1);
    // An empty controller list marks the unified hierarchy; "0::/user.slice" reads
    // /sys/fs/cgroup/user.slice/memory.max and memory.current.
    if (controllers.empty()) {
      TakeGroupRooms(least, "/sys/fs/cgroup", group, "memory.max", "memory.current");
    } else if (Listed(controllers, "memory")) {
      // "4:memory:/app" reads /sys/fs/cgroup/memory/app/memory.limit_in_bytes and
      // memory.usage_in_bytes.
      TakeGroupRooms(least, "/sys/fs/cgroup/memory", group, "memory.limit_in_bytes", "memory.usage_in_bytes");
    }
  }
  return least;
}

std::optional<int64_t> AddressSpaceRoom() {
  rlimit limit{};
  // With no address-space limit, or when getrlimit fails, this reading drops out.
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const std::optional<int64_t> pages = Number(FileText("/proc/self/statm"));  // the size in use first
  if (!pages) return std::nullopt;
  // statm counts pages, so it is scaled by the page size: a 4 GiB limit with 262144 pages of 4096
  // bytes in use leaves 3 GiB. The result is clamped at 0 once use passes the limit.
  return std::max<int64_t>(0, static_cast<int64_t>(limit.rlim_cur) - *pages * sysconf(_SC_PAGESIZE));
}

}  // namespace

// Only the first line starting with the key counts; its value is in kB, so "MemAvailable: 2048 kB"
// gives 2097152 bytes.
std::optional<int64_t> MemInfoAvailable(std::string_view meminfo) {
  constexpr std::string_view kKey = "MemAvailable:";
  for (size_t line = 0; line < meminfo.size();) {
    const size_t end = std::min(meminfo.find('\n', line), meminfo.size());
    const std::string_view text = meminfo.substr(line, end - line);
    if (text.starts_with(kKey)) {
      const std::optional<int64_t> kib = Number(text.substr(kKey.size()));
      if (kib) return *kib * 1024;
      return std::nullopt;
    }
    line = end + 1;
  }
  return std::nullopt;
}

std::optional<int64_t> ControlGroupRoom(std::string_view limit, std::string_view used) {
  const std::optional<int64_t> most = Number(limit), taken = Number(used);
  if (!most || !taken) return std::nullopt;
  // A limit of 1073741824 with 268435456 used leaves 805306368; use above the limit gives 0.
  return std::max<int64_t>(0, *most - *taken);
}

// Returns nullopt only when the scoped limit and all three readings are missing.
std::optional<int64_t> AvailableMemory() {
  std::optional<int64_t> least = tLimit;
  TakeLeast(least, MemInfoAvailable(FileText("/proc/meminfo")));
  TakeLeast(least, ControlGroupsRoom());
  TakeLeast(least, AddressSpaceRoom());
  return least;
}

// The saved limit is put back by the destructor, so nested scopes unwind in reverse order; an
// inner limit replaces the outer one, even when it is larger.
ScopedMemoryLimit::ScopedMemoryLimit(int64_t bytes) : previous_(tLimit) { tLimit = bytes; }
ScopedMemoryLimit::~ScopedMemoryLimit() { tLimit = previous_; }

}  // namespace mondoray
