#include "cli/convert_plan.h"

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <map>

#include "cli/usage_error.h"
#include "engine/errors.h"
#include "imagefiles/file_identity.h"

namespace mondoray::cli {

FileSet::Keys FileSet::Of(const std::string& name) {
  Keys keys{std::hash<std::string>{}(ResolvedPath(name)), std::nullopt};
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0) {
    // Starts with a NUL, so it is no path.
    std::string node(1 + sizeof info.st_dev + sizeof info.st_ino, '\0');
    std::memcpy(node.data() + 1, &info.st_dev, sizeof info.st_dev);
    std::memcpy(node.data() + 1 + sizeof info.st_dev, &info.st_ino, sizeof info.st_ino);
    keys.node = std::hash<std::string>{}(node);
  }
  return keys;
}

void FileSet::Add(const Keys& keys) {
  keys_.insert(keys.path);
  if (keys.node) keys_.insert(*keys.node);
}

std::optional<PlannedFile> FilePlanner::Next() {
  std::lock_guard lock(mutex_);
  std::optional<std::string> input;
  if (!list_) {
    if (nextArgument_ < o_.files.size()) input = o_.files[nextArgument_++];
  } else if (listError_.empty()) {
    try {
      input = list_->Next();
    } catch (const Error& e) {
      listError_ = e.what();
    }
  }
  if (!input) return std::nullopt;
  ++count_;
  PlannedFile entry{*input, OutputFor(o_, *input), {}};
  const FileSet::Keys in = FileSet::Of(entry.input), out = FileSet::Of(entry.output);
  const auto isReport = [this](const FileSet::Keys& keys) {
    return report_ && (keys.path == report_->path || (keys.node && keys.node == report_->node));
  };
  if (isReport(in))
    entry.refusal = entry.input + " is the report of this run; it is not read";
  else if (written_.Contains(in))
    entry.refusal = entry.input + ": an earlier file is saved as it; it is not read as a source";
  else if (isReport(out))
    entry.refusal = entry.input + ": its output " + entry.output + " is the report of this run";
  else if (written_.Contains(out))
    entry.refusal = entry.input + ": an earlier file is saved as " + entry.output + " already";
  else if (read_.Contains(out) || (in.node && in.node == out.node))
    entry.refusal = entry.input + ": its output " + entry.output + " is an input of this run; it is not replaced";
  read_.Add(in);
  if (entry.refusal.empty()) written_.Add(out);
  return entry;
}

void CheckConvertArguments(const ConvertOptions& o) {
  // Files are compared as files, not as names: "./a.jpg" is a.jpg, and so is a symlink to it.
  std::map<FileIdentity, std::string> inputs;
  for (const std::string& input : o.files) inputs.emplace(IdentifyFile(input), input);
  const std::optional<FileIdentity> report =
      o.report && *o.report != "-" ? std::optional(IdentifyFile(*o.report)) : std::nullopt;
  if (report && inputs.contains(*report))
    throw UsageError("the report " + *o.report + " is the input " + inputs[*report] + "; choose another report file");
  for (const std::string& input : o.files) {
    const std::string output = OutputFor(o, input);
    const FileIdentity identity = IdentifyFile(output);
    // Never replace a source, whatever --overwrite says.
    const auto source = inputs.find(identity);
    if (source != inputs.end())
      throw UsageError("the output " + output + " of " + input + " is the input " + source->second +
                       "; choose another output");
    if (report && identity == *report)
      throw UsageError("the output " + output + " of " + input + " is the report " + *o.report +
                       "; choose another report file");
  }
}

}  // namespace mondoray::cli
