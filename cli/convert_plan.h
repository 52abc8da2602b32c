#pragma once
// Which files `mondoray-cli convert` reads and writes: every input with its output, checked
// against the run's other files so that no file is both read and written and no two inputs write
// one file.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "cli/convert_options.h"
#include "cli/name_list.h"

namespace mondoray::cli {

// The files a run has read or will write so far, kept as hashes of each file's resolved path and,
// where it exists, of its device and inode (a hard link is the same file): a few dozen bytes a
// file however long the list. Two files whose hashes clash can only make a file be refused,
// never one be overwritten.
class FileSet {
 public:
  struct Keys {
    size_t path;
    std::optional<size_t> node;
  };
  static Keys Of(const std::string& name);
  bool Contains(const Keys& keys) const { return keys_.contains(keys.path) || (keys.node && keys_.contains(*keys.node)); }
  void Add(const Keys& keys);

 private:
  std::unordered_set<size_t> keys_;
};

// One input with its output, or the reason it is not converted.
struct PlannedFile {
  std::string input, output;
  std::string refusal;
};

// Hands out the inputs in order, from the arguments or the list, to every job. Each one is
// checked against those before it.
class FilePlanner {
 public:
  // report: the keys of the report file, which is neither read nor written.
  FilePlanner(const ConvertOptions& o, std::optional<NameList> list, std::optional<FileSet::Keys> report)
      : o_(o), list_(std::move(list)), report_(report) {}

  // Nothing when the inputs are used up or the list cannot be read further (see ListError).
  std::optional<PlannedFile> Next();

  size_t Count() const { return count_; }
  // Why the list stopped early, or empty.
  const std::string& ListError() const { return listError_; }

 private:
  const ConvertOptions& o_;
  std::optional<NameList> list_;
  std::optional<FileSet::Keys> report_;
  std::mutex mutex_;
  size_t nextArgument_ = 0, count_ = 0;
  FileSet read_, written_;
  std::string listError_;
};

// Before any work, the checks that need every FILE argument: an output that is an input or the
// report is a usage error, as is an input that is the report.
void CheckConvertArguments(const ConvertOptions& o);

}  // namespace mondoray::cli
