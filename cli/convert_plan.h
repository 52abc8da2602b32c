#pragma once
// Which files `mondoray-cli convert` reads and writes: every input with its output, checked
// against the run's other files so that no file is both read and written and no two inputs write
// one file.

#include <sys/types.h>

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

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

// Whether the file saved as output is in --shard's share. Files are shared out by their output:
// inputs saved under one name (IMG_1.CR2 and IMG_1.JPG) land in one share and meet its checks as
// in a run without shards.
inline bool InShare(const ConvertOptions& o, const std::string& output) { return !o.shard || o.shard->Holds(output); }

// One input with its output, or the reason it is not converted.
struct PlannedFile {
  std::string input, output;  // output is empty for a file found not to be a picture, or a folder
  std::string refusal;        // why it fails unread: it would clash with another file, a folder cannot be read
  std::string skip;           // why a file found in a folder is skipped unread
};

// A folder found but not converted, and why.
struct SkippedFolder {
  std::string path, reason;
};

// Hands out the inputs in order, from the arguments or the list, to every job; a folder among
// them stands for the photos in it. Each input is checked against those before it.
class FilePlanner {
 public:
  // report: the keys of the report file, which is neither read nor written.
  FilePlanner(const ConvertOptions& o, std::optional<NameList> list, std::optional<FileSet::Keys> report);

  // Nothing when the inputs are used up or the list cannot be read further (see ListError).
  std::optional<PlannedFile> Next();

  size_t Count() const { return count_; }
  // Why the list stopped early, or empty.
  const std::string& ListError() const { return listError_; }
  // Valid once Next has returned nothing.
  const std::vector<SkippedFolder>& SkippedFolders() const { return skippedFolders_; }

 private:
  // A folder being walked: its entries in name order.
  struct Walk {
    std::string path;       // as reached: the given folder's name and the subfolders' below it
    std::string subfolder;  // relative to the given folder, "" for the given one
    std::vector<std::string> names;
    size_t next = 0;
  };

  std::optional<std::string> NextGiven();
  // The folder's walk pushed, or the refusal that names why it cannot be read.
  std::optional<PlannedFile> Enter(const std::string& path, const std::string& subfolder);
  // An entry of the innermost walk: a file to plan, or nothing when it is left out, skipped as a
  // folder or entered.
  std::optional<PlannedFile> Visit(const std::string& folder, const std::string& subfolder, const std::string& name);
  // The entry, refused when it clashes with a file before it.
  PlannedFile Check(PlannedFile entry);

  const ConvertOptions& o_;
  std::optional<NameList> list_;
  std::optional<FileSet::Keys> report_;
  std::optional<std::pair<dev_t, ino_t>> outDir_;  // its device and inode, for a walk to pass it by
  std::mutex mutex_;
  size_t nextArgument_ = 0, count_ = 0;
  FileSet read_, written_;
  std::string listError_;
  std::vector<Walk> walks_;
  std::vector<SkippedFolder> skippedFolders_;
};


// Before any work, the checks that need every FILE argument: an output that is an input or the
// report is a usage error, as is an input that is the report.
void CheckConvertArguments(const ConvertOptions& o);

}  // namespace mondoray::cli
