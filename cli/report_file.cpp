/*
 * Writes convert's report. The constructor takes standard output for "-", or opens the named file,
 * creating or emptying it. Write turns each entry into one JSON line and writes it under a mutex,
 * so lines from concurrent jobs never interleave.
 */
#include "cli/report_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/json_text.h"
#include "cli/usage_error.h"
#include "engine/errors.h"

namespace mondoray::cli {

ReportFile::ReportFile(const std::string& path)
    : path_(path == "-" ? "standard output" : path),
      fd_(path == "-" ? STDOUT_FILENO : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
  if (fd_ < 0) throw UsageError("--report " + path + ": " + std::strerror(errno));
}

ReportFile::~ReportFile() {
  // Standard output is left open.
  if (fd_ != STDOUT_FILENO) ::close(fd_);
}

void ReportFile::Write(const nlohmann::ordered_json& entry) {
  const std::string line = JsonLine(entry) + '\n';
  std::lock_guard lock(mutex_);
  for (size_t done = 0; done < line.size();) {
    // After a partial write, the loop writes the rest from done. An interrupted write is retried.
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error("writing the report " + path_ + " failed: " + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
}

}  // namespace mondoray::cli
