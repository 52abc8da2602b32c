#pragma once
// The --report of convert: one JSON object a line for every input, each line written whole, in
// one write, as its file finishes, so a run that is stopped leaves every finished line intact.

#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace mondoray::cli {

class ReportFile {
 public:
  // "-" is standard output; a file is created or emptied. Throws UsageError when it cannot be.
  explicit ReportFile(const std::string& path);
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Called from every job. Throws Error naming the report when the line cannot be written.
  void Write(const nlohmann::ordered_json& entry);

 private:
  std::string path_;
  int fd_;
  std::mutex mutex_;
};

}  // namespace mondoray::cli
