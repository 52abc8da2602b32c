/*
 * Keeps one slot per job index, filled by Start, updated by Percent and emptied by Finish, and
 * redraws a single standard-error line from those slots under the mutex, so several job threads
 * can call it. Each redraw returns with a carriage return and erases the line first; Note erases
 * it, prints its text as a line of its own and redraws the progress below.
 */
#include "cli/convert_display.h"

#include <unistd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <iostream>

#include "shell/file_names.h"

namespace mondoray::cli {

namespace {

std::string Shorten(const std::string& name, size_t width) {
  // Keeps the end of the name and needs a width of at least 3: a 40-character name at width 28
  // becomes "..." followed by its last 25 characters.
  return name.size() <= width ? name : "..." + name.substr(name.size() - (width - 3));
}

}  // namespace

void ProgressDisplay::Start(size_t job, const std::string& name) {
  std::lock_guard lock(mutex_);
  running_.resize(std::max(running_.size(), job + 1));
  running_[job] = Running{FileNamePart(name), 0};
  Draw(true);
}

void ProgressDisplay::Percent(size_t job, int percent) {
  std::lock_guard lock(mutex_);
  running_[job].percent = percent;
  Draw(false);
}

void ProgressDisplay::Finish(size_t job) {
  std::lock_guard lock(mutex_);
  running_[job].name.clear();
  ++done_;
  Draw(true);
}

void ProgressDisplay::Note(const std::string& line, bool error) {
  std::lock_guard lock(mutex_);
  if (!error && !notes_) return;
  if (progress_) std::cerr << "\r\033[K";
  std::cerr << line << '\n';
  Draw(true);
}

void ProgressDisplay::Close() {
  std::lock_guard lock(mutex_);
  if (progress_ && drawn_) std::cerr << "\r\033[K" << std::flush;
}

void ProgressDisplay::Draw(bool now) {
  if (!progress_) return;
  const auto t = std::chrono::steady_clock::now();
  if (!now && t - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = t;
  winsize size{};
  const size_t columns = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20 ? size.ws_col : 80;
  std::string line = "[" + std::to_string(done_) + (total_ ? "/" + std::to_string(total_) : "") + "]";
  for (const Running& r : running_)
    if (!r.name.empty()) line += "  " + Shorten(r.name, 28) + " " + std::to_string(r.percent) + "%";
  // One column short of the terminal width, so the line does not wrap and the next carriage return
  // can still rewrite all of it.
  if (line.size() >= columns) line.resize(columns - 1);
  std::cerr << "\r\033[K" << line << std::flush;
  drawn_ = true;
}

}  // namespace mondoray::cli
