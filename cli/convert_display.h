#pragma once
// What `mondoray-cli convert` shows on the terminal while it runs: one progress line, rewritten in
// place, with the share of every file in work, and the notes (skips, failures) as lines of their
// own above it. Every job calls it.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace mondoray::cli {

class ProgressDisplay {
 public:
  // progress: draw the line; notes: show the notes that are not errors. A total of 0 is unknown
  // (a list read as the run goes).
  ProgressDisplay(bool progress, bool notes, size_t total) : progress_(progress), notes_(notes), total_(total) {}

  void Start(size_t job, const std::string& name);
  void Percent(size_t job, int percent);
  void Finish(size_t job);
  // Errors are always shown; other notes only when notes are.
  void Note(const std::string& line, bool error);
  // Clears the progress line.
  void Close();

 private:
  struct Running {
    std::string name;
    int percent;
  };

  // Not more often than every 100 ms unless now.
  void Draw(bool now);

  std::mutex mutex_;
  bool progress_, notes_;
  size_t total_, done_ = 0;
  std::vector<Running> running_;
  std::chrono::steady_clock::time_point lastDraw_{};
  bool drawn_ = false;
};

}  // namespace mondoray::cli
