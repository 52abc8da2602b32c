// mondoray-cli convert FILE...: what the desktop program does to every photo it opens and saves
// under the proposed name, for many files at once.

#include <unistd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include "cli/commands.h"
#include "cli/json_text.h"
#include "cli/name_list.h"
#include "cli/report_file.h"
#include "cli/usage_error.h"
#include "engine/errors.h"
#include "engine/text.h"
#include "engine/large_buffer.h"
#include "engine/parallel_rows.h"
#include "imagefiles/codec.h"
#include "imagefiles/file_identity.h"
#include "imagefiles/image_io.h"
#include "shell/auto_convert.h"
#include "shell/file_names.h"
#include "shell/session.h"

namespace mondoray::cli {

namespace {

void PrintConvertHelp() {
  std::cout << "Usage: mondoray-cli convert [OPTIONS] FILE...\n"
               "       mondoray-cli convert [OPTIONS] --files-from LIST\n\n"
               "Opens each photo, converts it to black and white as the desktop program does on\n"
               "opening, and saves it as NAME_bw.jpg beside the source: a JPEG source keeps its\n"
               "estimated quality (others get 80) and its EXIF data.\n\n"
               "Options:\n"
               "  --files-from LIST  convert the files named in LIST (- for standard input), one\n"
               "                     a line, read as the run goes; instead of FILE arguments\n"
               "  --null             names in LIST end with a NUL byte, not a line break\n"
               "                     (find -print0)\n"
               "  --report FILE      write one JSON object a line for every input as it finishes\n"
               "                     (- for standard output): input, output, status (done,\n"
               "                     skipped or failed), message, quality, width, height, ms\n"
               "  --quality Q        JPEG quality 1..100 instead of the source's\n"
               "  --format F         jpg, jpeg, tif, bmp, pdf or png (the name ends _bw.F)\n"
               "  --out-dir DIR      write into DIR (which must exist) instead of beside the source\n"
               "  -o FILE            the output file, for a single FILE only\n"
               "  --jobs N           files converted at once (default: the number of cores)\n"
               "  --overwrite        replace existing output files (otherwise they are skipped)\n"
               "  --quiet            no progress, skip notes or summary; errors are still shown\n\n"
               "A file of the list that an earlier one is saved as, or whose output is a file the\n"
               "list named before, fails and is left alone.\n\n"
               "Exit codes: 0 every file converted or skipped, 1 a file failed (the others are\n"
               "still converted), 2 a usage error.\n";
}

struct Options {
  std::optional<int> quality;
  std::optional<std::string> format;
  std::optional<std::string> outDir;
  std::optional<std::string> output;
  std::optional<std::string> filesFrom;
  bool null = false;
  std::optional<std::string> report;
  int jobs = 0;
  bool overwrite = false;
  bool quiet = false;
  std::vector<std::string> files;
};

int WholeNumber(const std::string& option, const std::string& text, int min, int max) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
    throw UsageError(option + " is \"" + text + "\", expected a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max));
  return value;
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  bool filesOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (filesOnly || a.empty() || a[0] != '-' || a == "-") {
      o.files.push_back(a);
      continue;
    }
    if (a == "--") {
      filesOnly = true;
      continue;
    }
    if (a == "--overwrite") {
      o.overwrite = true;
      continue;
    }
    if (a == "--quiet" || a == "-q") {
      o.quiet = true;
      continue;
    }
    if (a == "--null") {
      o.null = true;
      continue;
    }
    // Options with a value: "--name VALUE" or "--name=VALUE".
    std::string name = a, value;
    const size_t eq = a.find('=');
    if (eq != std::string::npos && a.rfind("--", 0) == 0) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    } else {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value; see `mondoray-cli convert --help`");
      value = args[++i];
    }
    if (name == "--quality") {
      o.quality = WholeNumber(name, value, 1, 100);
    } else if (name == "--format") {
      const std::string f = ToLowerAscii(value);
      if (f != "jpg" && f != "jpeg" && f != "tif" && f != "bmp" && f != "pdf" && f != "png")
        throw UsageError("--format is \"" + value + "\", expected jpg, jpeg, tif, bmp, pdf or png");
      if (!CanSaveExtension("x." + f)) throw UsageError("--format " + f + ": this build cannot write that format");
      o.format = f;
    } else if (name == "--out-dir") {
      if (!std::filesystem::is_directory(value)) throw UsageError("--out-dir \"" + value + "\" is not an existing folder");
      o.outDir = value;
    } else if (name == "-o") {
      o.output = value;
    } else if (name == "--files-from") {
      o.filesFrom = value;
    } else if (name == "--report") {
      o.report = value;
    } else if (name == "--jobs" || name == "-j") {
      o.jobs = WholeNumber(name, value, 1, 256);
    } else {
      throw UsageError("unknown option \"" + a + "\"; see `mondoray-cli convert --help`");
    }
  }
  if (o.filesFrom && !o.files.empty())
    throw UsageError("FILE arguments and --files-from exclude each other; put every name in the list");
  if (!o.filesFrom && o.files.empty())
    throw UsageError("convert needs at least one FILE or --files-from LIST; usage: mondoray-cli convert [OPTIONS] FILE...");
  if (o.null && !o.filesFrom) throw UsageError("--null tells how the names of --files-from end; give --files-from");
  if (o.output && o.filesFrom) throw UsageError("-o names the output of a single FILE; use --out-dir with --files-from");
  if (o.report && o.filesFrom && *o.report != "-" && *o.filesFrom != "-" &&
      IdentifyFile(*o.report) == IdentifyFile(*o.filesFrom))
    throw UsageError("--report " + *o.report + " is the list of --files-from; choose another report file");
  if (o.output) {
    if (o.files.size() != 1) throw UsageError("-o names the output of a single FILE; use --out-dir for several");
    if (o.outDir) throw UsageError("-o and --out-dir exclude each other");
    if (!CanSaveExtension(*o.output))
      throw UsageError("-o \"" + *o.output + "\": its extension names no format that can be written");
    if (o.format && CodecForExtension(LowerExtension(*o.output)) != CodecForExtension("." + *o.format))
      throw UsageError("-o \"" + *o.output + "\" does not end in the --format " + *o.format);
  }
  return o;
}

std::string OutputFor(const Options& o, const std::string& input) {
  if (o.output) return *o.output;
  std::string name = DefaultSaveName(input);
  if (o.format) name = name.substr(0, name.size() - 3) + *o.format;  // "..._bw.jpg"
  if (!o.outDir) return FolderPart(input) + name;
  return (std::filesystem::path(*o.outDir) / name).string();
}

std::string Shorten(const std::string& name, size_t width) {
  return name.size() <= width ? name : "..." + name.substr(name.size() - (width - 3));
}

// Progress on a terminal: one line, rewritten in place, with the share of every file in work.
// A total of 0 is unknown (a list read as the run goes).
// Notes (skips, failures) print as lines of their own above it. Called from every job.
class Display {
 public:
  Display(bool progress, bool notes, size_t total) : progress_(progress), notes_(notes), total_(total) {}

  void Start(size_t job, const std::string& name) {
    std::lock_guard lock(mutex_);
    running_.resize(std::max(running_.size(), job + 1));
    running_[job] = Running{FileNamePart(name), 0};
    Draw(true);
  }
  void Percent(size_t job, int percent) {
    std::lock_guard lock(mutex_);
    running_[job].percent = percent;
    Draw(false);
  }
  void Finish(size_t job) {
    std::lock_guard lock(mutex_);
    running_[job].name.clear();
    ++done_;
    Draw(true);
  }
  // Errors are always shown; other notes only without --quiet.
  void Note(const std::string& line, bool error) {
    std::lock_guard lock(mutex_);
    if (!error && !notes_) return;
    if (progress_) std::cerr << "\r\033[K";
    std::cerr << line << '\n';
    Draw(true);
  }
  void Close() {
    std::lock_guard lock(mutex_);
    if (progress_ && drawn_) std::cerr << "\r\033[K" << std::flush;
  }

 private:
  struct Running {
    std::string name;
    int percent;
  };

  void Draw(bool now) {
    if (!progress_) return;
    const auto t = std::chrono::steady_clock::now();
    if (!now && t - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = t;
    winsize size{};
    const size_t columns = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20 ? size.ws_col : 80;
    std::string line = "[" + std::to_string(done_) + (total_ ? "/" + std::to_string(total_) : "") + "]";
    for (const Running& r : running_)
      if (!r.name.empty()) line += "  " + Shorten(r.name, 28) + " " + std::to_string(r.percent) + "%";
    if (line.size() >= columns) line.resize(columns - 1);
    std::cerr << "\r\033[K" << line << std::flush;
    drawn_ = true;
  }

  std::mutex mutex_;
  bool progress_, notes_;
  size_t total_, done_ = 0;
  std::vector<Running> running_;
  std::chrono::steady_clock::time_point lastDraw_{};
  bool drawn_ = false;
};

enum class Outcome { Converted, Skipped, Failed };

// What became of one input: the report's line.
struct Result {
  Outcome outcome = Outcome::Failed;
  std::string message;  // why it failed or was skipped, or a load warning
  std::optional<int> quality;  // of a JPEG output
  std::optional<int> width, height;
};

// The five operations and two blends of the conversion report 0..100 each; the file's share is
// the operations finished plus the running one's percentage.
constexpr int kConversionSteps = 7;

Result ConvertOne(const Options& o, const std::string& input, const std::string& output, size_t job, Display& display) {
  // A symlink at the output, even a dangling one, is an existing file: the save would replace it.
  if (!o.overwrite && std::filesystem::exists(std::filesystem::symlink_status(output))) {
    const std::string why = output + " exists (--overwrite replaces it)";
    display.Note("mondoray-cli: skipped " + input + ": " + why, false);
    Result skipped;
    skipped.outcome = Outcome::Skipped;
    skipped.message = why;
    return skipped;
  }
  display.Start(job, input);
  Result result;
  try {
    TSession session;
    int finished = 0;
    session.MainImageProc.OnProgress = [&](TImageProc&, int percent) {
      display.Percent(job, (finished * 100 + std::clamp(percent, 0, 100)) / kConversionSteps);
    };
    session.MainImageProc.OnFinishWork = [&](TImageProc&) { finished = std::min(finished + 1, kConversionSteps - 1); };
    session.AfterLoad = [&](TImageProc& proc) {
      // Before the conversion: a picture the output format cannot hold is refused at once.
      const std::string problem = SaveSizeProblem(output, proc.IEBitmap().Width(), proc.IEBitmap().Height());
      if (!problem.empty()) throw ImageFileError(input, problem + ", the format of " + output);
      AutoConvert(proc);
    };
    session.Open(input);
    if (!session.Params.LoadWarning.empty()) {
      result.message = input + ": " + session.Params.LoadWarning;
      display.Note("mondoray-cli: warning: " + result.message, true);
    }
    if (o.quality) session.Params.JPEG_Quality = *o.quality;
    session.Save(output);
    result.outcome = Outcome::Converted;
    if (const ImageCodec* codec = CodecForExtension(LowerExtension(output)); codec && codec->name == "JPEG")
      result.quality = session.Params.JPEG_Quality;
    result.width = session.Image().Width();
    result.height = session.Image().Height();
  } catch (const ImageFileError& e) {
    result.message = e.what();
  } catch (const std::bad_alloc&) {
    result.message = input + ": not enough memory to convert it";
  } catch (const std::exception& e) {
    result.message = input + ": the conversion failed: " + e.what();
  }
  if (result.outcome == Outcome::Failed) display.Note("mondoray-cli: " + result.message, true);
  display.Finish(job);
  return result;
}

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
  static Keys Of(const std::string& name) {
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
  bool Contains(const Keys& keys) const { return keys_.contains(keys.path) || (keys.node && keys_.contains(*keys.node)); }
  void Add(const Keys& keys) {
    keys_.insert(keys.path);
    if (keys.node) keys_.insert(*keys.node);
  }

 private:
  std::unordered_set<size_t> keys_;
};

// One input with its output, or the reason it is not converted.
struct Entry {
  std::string input, output;
  std::string refusal;
};

// Hands out the inputs in order, from the arguments or the list, to every job. Each one is
// checked against those before it: no file is both read and written, no two write one file.
class Planner {
 public:
  Planner(const Options& o, std::optional<NameList> list, std::optional<FileSet::Keys> report)
      : o_(o), list_(std::move(list)), report_(report) {}

  // Nothing when the inputs are used up or the list cannot be read further (see ListError).
  std::optional<Entry> Next() {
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
    Entry entry{*input, OutputFor(o_, *input), {}};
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

  size_t Count() const { return count_; }
  // Why the list stopped early, or empty.
  const std::string& ListError() const { return listError_; }

 private:
  const Options& o_;
  std::optional<NameList> list_;
  std::optional<FileSet::Keys> report_;
  std::mutex mutex_;
  size_t nextArgument_ = 0, count_ = 0;
  FileSet read_, written_;
  std::string listError_;
};

nlohmann::ordered_json ReportLine(const Entry& entry, const Result& result, long long ms) {
  static constexpr const char* kStatus[] = {"done", "skipped", "failed"};
  nlohmann::ordered_json line;
  SetName(line, "input", entry.input);
  SetName(line, "output", entry.output);
  line["status"] = kStatus[static_cast<int>(result.outcome)];
  line["message"] = result.message.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(result.message);
  line["quality"] = OrNull(result.quality);
  line["width"] = OrNull(result.width);
  line["height"] = OrNull(result.height);
  line["ms"] = ms;
  return line;
}

// Before any work, the checks that need every input: an output that is an input or the report
// is a usage error, as is an input that is the report.
void CheckArguments(const Options& o) {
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

}  // namespace

int RunConvert(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      PrintConvertHelp();
      return kExitOk;
    }
  }
  const Options o = ParseOptions(args);
  const auto started = std::chrono::steady_clock::now();
  if (!o.filesFrom) CheckArguments(o);

  std::optional<NameList> list;
  if (o.filesFrom) list.emplace(*o.filesFrom, o.null ? '\0' : '\n');
  std::unique_ptr<ReportFile> report;
  std::optional<FileSet::Keys> reportKeys;
  if (o.report) {
    report = std::make_unique<ReportFile>(*o.report);
    if (*o.report != "-") reportKeys = FileSet::Of(*o.report);
  }
  Planner planner(o, std::move(list), reportKeys);

  const size_t total = o.filesFrom ? 0 : o.files.size();
  Display display(!o.quiet && isatty(STDERR_FILENO), !o.quiet, total);
  std::atomic<size_t> converted{0}, skipped{0}, failed{0};
  std::atomic<bool> stop{false};
  std::mutex errorMutex;
  std::string runError;  // what stopped the run early: the report could not be written

  const int cores = WorkerThreads();
  // A list's length is not known: it gets every job asked for; fewer files than jobs share the
  // cores among themselves.
  const size_t asked = static_cast<size_t>(o.jobs > 0 ? o.jobs : cores);
  const size_t jobs = total ? std::min(total, asked) : asked;
  auto runJob = [&](size_t job) {
    // The cores are shared out: each job's operations use their part of them.
    ScopedWorkerThreads share(std::max<int>(1, cores / static_cast<int>(jobs)));
    // Each job converts several files (a list is taken to hold many): their buffers are taken
    // over from file to file.
    ScopedRepeatedWork repeated(o.filesFrom || o.files.size() > jobs);
    try {
      while (!stop) {
        const std::optional<Entry> entry = planner.Next();
        if (!entry) break;
        const auto begun = std::chrono::steady_clock::now();
        Result result;
        if (!entry->refusal.empty()) {
          result.message = entry->refusal;
          display.Note("mondoray-cli: " + entry->refusal, true);
        } else {
          result = ConvertOne(o, entry->input, entry->output, job, display);
        }
        (result.outcome == Outcome::Converted ? converted : result.outcome == Outcome::Skipped ? skipped : failed)++;
        if (report) {
          const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
          report->Write(ReportLine(*entry, result, ms.count()));
        }
      }
    } catch (const std::exception& e) {
      // The report cannot follow the run any more: stop handing out files.
      std::lock_guard lock(errorMutex);
      if (runError.empty()) runError = e.what();
      stop = true;
    }
  };
  {
    std::vector<std::jthread> threads;
    for (size_t job = 1; job < jobs; ++job) threads.emplace_back(runJob, job);
    runJob(0);
  }
  display.Close();

  if (!planner.ListError().empty()) std::cerr << "mondoray-cli: " << planner.ListError() << '\n';
  if (!runError.empty()) std::cerr << "mondoray-cli: " << runError << "; the run stopped\n";
  if (!o.quiet) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", seconds);
    std::cerr << "converted " << converted << " of " << planner.Count() << " files, " << skipped << " skipped, "
              << failed << " failed (" << time << ")\n";
  }
  return failed || !planner.ListError().empty() || !runError.empty() ? kExitFailed : kExitOk;
}

}  // namespace mondoray::cli
