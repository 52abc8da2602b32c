/*
 * Plans which files a convert run reads and writes. FilePlanner::Next hands out one PlannedFile at
 * a time under a mutex. Inputs come first from the arguments or the name list, then from a stack
 * of folder walks that Enter pushes and Visit drains. Every candidate that gets as far as Check
 * has the hashed keys of its input and output compared with those of the files read so far, the
 * outputs claimed so far and the report, and a clash sets a refusal. CheckConvertArguments runs
 * before any work over the FILE arguments alone, comparing FileIdentity values and throwing
 * UsageError.
 */
#include "cli/convert_plan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "cli/usage_error.h"
#include "engine/errors.h"
#include "imagefiles/file_identity.h"
#include "imagefiles/format_table.h"
#include "imagefiles/image_io.h"

namespace mondoray::cli {

FileSet::Keys FileSet::Of(const std::string& name) {
  // The path key always exists. The node key is left empty when stat fails, as for an output not
  // yet written, and then only the path key can match.
  Keys keys{std::hash<std::string>{}(ResolvedPath(name)), std::nullopt};
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0) {
    // Starts with a NUL, so it is no path.
    std::string node(1 + sizeof info.st_dev + sizeof info.st_ino, '\0');
    std::memcpy(node.data() + 1, &info.st_dev, sizeof info.st_dev);
    std::memcpy(node.data() + 1 + sizeof info.st_dev, &info.st_ino, sizeof info.st_ino);
    // Node keys and path keys share one set. They are hashes of different text, so they meet only
    // through a hash clash, which can only cause a refusal.
    keys.node = std::hash<std::string>{}(node);
  }
  return keys;
}

void FileSet::Add(const Keys& keys) {
  keys_.insert(keys.path);
  // Both keys go into the one set, and Contains matches either of them. So a file reached by
  // another name with the same device and inode is still found.
  if (keys.node) keys_.insert(*keys.node);
}

namespace {

// Enough for every format's signature.
constexpr size_t kHeadBytes = 4096;

// NAME_bw.EXT: what convert writes.
bool OwnOutput(const std::string& name) {
  // Example: "a_bw.jpg" has its dot at 4, and compare(1, 3, "_bw") matches, so the result is true.
  // For "bw.jpg" the dot is at 2, below 3, so the result is false. A name with no dot is false
  // too.
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot >= 3 && name.compare(dot - 3, 3, "_bw") == 0;
}

// Whether opening would read the file, told as opening tells it: by its first bytes, else by its
// extension. A file that cannot be read counts as one: converting it names the cause.
bool ReadablePicture(const std::string& path) {
  // O_NONBLOCK means open does not wait on a FIFO.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // A failed open reports true, so the file goes on to Check and its conversion reports the error.
  if (fd < 0) return true;
  std::vector<uint8_t> head(kHeadBytes);
  size_t filled = 0;
  while (filled < head.size()) {
    const ssize_t n = ::read(fd, head.data() + filled, head.size() - filled);
    // An interrupted read is retried. End of file or an error stops the loop with whatever bytes
    // were read.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<size_t>(n);
  }
  ::close(fd);
  // A short file is trimmed to its real bytes, so detection never sees padding zeros.
  head.resize(filled);
  const ImageCodec* codec = CodecForFile(head, LowerExtension(path));
  // A codec that has no read function counts as not readable.
  return codec && codec->read;
}

}  // namespace

FilePlanner::FilePlanner(const ConvertOptions& o, std::optional<NameList> list, std::optional<FileSet::Keys> report)
    : o_(o), list_(std::move(list)), report_(report) {
  struct stat info {};
  // The output folder is looked up once. If it does not exist yet, outDir_ stays empty and walks
  // do not pass it by.
  if (o.outDir && ::stat(o.outDir->c_str(), &info) == 0) outDir_ = std::pair(info.st_dev, info.st_ino);
}

std::optional<PlannedFile> FilePlanner::Next() {
  std::lock_guard lock(mutex_);
  // The loop runs until it has an entry. Folders that are entered, skipped or left out give
  // nothing, and the loop moves on.
  for (;;) {
    std::optional<PlannedFile> entry;
    if (!walks_.empty()) {
      Walk& walk = walks_.back();
      // Enter pushes subfolders on top, so popping a finished walk resumes its parent: the walk is
      // depth-first, in name order.
      if (walk.next == walk.names.size()) {
        walks_.pop_back();
        continue;
      }
      // The name is copied because Visit may push a walk and invalidate the reference.
      const std::string name = walk.names[walk.next++];
      // A copy: entering a subfolder moves the walks.
      entry = Visit(std::string(walk.path), std::string(walk.subfolder), name);
    } else {
      const std::optional<std::string> given = NextGiven();
      // Once the given names run out and no walk is left, the run's inputs are used up.
      if (!given) return std::nullopt;
      // A folder given is entered even through a symlink: the user named it.
      struct stat info {};
      if (::stat(given->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        entry = Enter(*given, {});
      } else if (const std::string output = OutputFor(o_, *given); InShare(o_, output)) {
        entry = Check(PlannedFile{*given, output, {}, {}});
      }
    }
    if (entry) {
      // count_ counts every entry handed out, including refused and skipped ones.
      ++count_;
      return entry;
    }
  }
}

std::optional<std::string> FilePlanner::NextGiven() {
  if (!list_) return nextArgument_ < o_.files.size() ? std::optional(o_.files[nextArgument_++]) : std::nullopt;
  // After the list has failed once, every later call returns nothing without reading further.
  if (!listError_.empty()) return std::nullopt;
  try {
    return list_->Next();
  } catch (const Error& e) {
    listError_ = e.what();
    return std::nullopt;
  }
}

std::optional<PlannedFile> FilePlanner::Enter(const std::string& path, const std::string& subfolder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) return PlannedFile{path, {}, path + ": the folder cannot be read: " + std::strerror(errno), {}};
  Walk walk{path, subfolder, {}, 0};
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells the two apart, so
    // errno is cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) break;
    // "." and ".." with the hidden files.
    if (entry->d_name[0] != '.') walk.names.emplace_back(entry->d_name);
  }
  if (errno != 0) return PlannedFile{path, {}, path + ": reading the folder failed: " + std::strerror(errno), {}};
  // Sorting by std::string comparison gives a byte order that does not depend on how the
  // filesystem lists entries.
  std::sort(walk.names.begin(), walk.names.end());
  walks_.push_back(std::move(walk));
  // Returning nothing makes Next continue with the first name of the walk just pushed.
  return std::nullopt;
}

std::optional<PlannedFile> FilePlanner::Visit(const std::string& folder, const std::string& subfolder,
                                              const std::string& name) {
  // This avoids a doubled slash when the folder was given as "photos/".
  const std::string path = folder + (folder.ends_with('/') ? "" : "/") + name;
  struct stat info {};
  // lstat sees the link itself.
  if (::lstat(path.c_str(), &info) != 0) return PlannedFile{path, {}, path + ": " + std::strerror(errno), {}};
  const bool link = S_ISLNK(info.st_mode);
  std::string skip;
  // For a link, stat overwrites info with the target's, so the tests below describe the target. A
  // broken link falls through with skip already set.
  if (link && ::stat(path.c_str(), &info) != 0) {
    skip = std::string("a symbolic link whose target cannot be reached (") + std::strerror(errno) + ")";
  } else if (S_ISDIR(info.st_mode)) {
    // The folder the outputs go to holds no sources.
    if (outDir_ && *outDir_ == std::pair(info.st_dev, info.st_ino)) return std::nullopt;
    // Links to folders are not followed: a link to a folder above would never end.
    if (link)
      skippedFolders_.push_back({path, "a symbolic link to a folder, which is not followed"});
    else if (!o_.recursive)
      skippedFolders_.push_back({path, "a subfolder (--recursive converts its photos too)"});
    else
      return Enter(path, subfolder.empty() ? name : subfolder + "/" + name);
    // Skipped folders are not entries; they are reported through SkippedFolders.
    return std::nullopt;
  }
  // Files named like this program's outputs are dropped silently, not listed as skipped.
  if (OwnOutput(name)) return std::nullopt;
  PlannedFile entry{path, OutputFor(o_, path, subfolder), {}, {}};
  if (!InShare(o_, entry.output)) return std::nullopt;
  // Devices, FIFOs and sockets end up here.
  if (skip.empty() && !S_ISREG(info.st_mode)) skip = "not a regular file";
  if (skip.empty()) {
    // The report met during a walk is dropped silently. Only its device and inode are compared
    // here.
    if (report_ && report_->node && FileSet::Of(path).node == report_->node) return std::nullopt;
    if (ReadablePicture(path)) return Check(std::move(entry));
    skip = "not a picture this program reads";
  }
  // A skipped entry carries no output, so it claims no name.
  entry.output.clear();
  entry.skip = skip;
  return entry;
}

PlannedFile FilePlanner::Check(PlannedFile entry) {
  const FileSet::Keys in = FileSet::Of(entry.input), out = FileSet::Of(entry.output);
  const auto isReport = [this](const FileSet::Keys& keys) {
    return report_ && (keys.path == report_->path || (keys.node && keys.node == report_->node));
  };
  // The first test that matches picks the message. For example, an input that is the report is
  // refused as such even if its output also clashes.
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
  // The input is recorded even when it is refused, so no later entry can take it as an output.
  read_.Add(in);
  // Only an accepted entry claims its output, so a refused entry leaves that name free.
  if (entry.refusal.empty()) written_.Add(out);
  return entry;
}

void CheckConvertArguments(const ConvertOptions& o) {
  // Files are compared as files, not as names: "./a.jpg" is a.jpg, and so is a symlink to it.
  // Folders are checked file by file as the run finds their photos.
  std::vector<std::string> files;
  for (const std::string& input : o.files) {
    std::error_code error;
    // The error_code form does not throw, and a path that does not exist counts as a file.
    if (!std::filesystem::is_directory(input, error)) files.push_back(input);
    else if (o.output) throw UsageError("-o names the output of a single file; " + input + " is a folder (use --out-dir)");
  }
  std::map<FileIdentity, std::string> inputs;
  // emplace keeps the first name when two arguments are one file.
  for (const std::string& input : files) inputs.emplace(IdentifyFile(input), input);
  const std::optional<FileIdentity> report =
      o.report && *o.report != "-" ? std::optional(IdentifyFile(*o.report)) : std::nullopt;
  if (report && inputs.contains(*report))
    throw UsageError("the report " + *o.report + " is the input " + inputs[*report] + "; choose another report file");
  for (const std::string& input : files) {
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
