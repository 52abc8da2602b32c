// mondoray-cli convert FILE...: what the desktop program does to every photo it opens and saves
// under the proposed name, for many files at once.

#include <unistd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "cli/commands.h"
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
  std::cout << "Usage: mondoray-cli convert [OPTIONS] FILE...\n\n"
               "Opens each photo, converts it to black and white as the desktop program does on\n"
               "opening, and saves it as NAME_bw.jpg beside the source: a JPEG source keeps its\n"
               "estimated quality (others get 80) and its EXIF data.\n\n"
               "Options:\n"
               "  --quality Q        JPEG quality 1..100 instead of the source's\n"
               "  --format F         jpg, jpeg, tif, bmp or pdf (the name ends _bw.F)\n"
               "  --out-dir DIR      write into DIR (which must exist) instead of beside the source\n"
               "  -o FILE            the output file, for a single FILE only\n"
               "  --jobs N           files converted at once (default: the number of cores)\n"
               "  --overwrite        replace existing output files (otherwise they are skipped)\n"
               "  --quiet            no progress, skip notes or summary; errors are still shown\n\n"
               "Exit codes: 0 every file converted or skipped, 1 a file failed (the others are\n"
               "still converted), 2 a usage error.\n";
}

struct Options {
  std::optional<int> quality;
  std::optional<std::string> format;
  std::optional<std::string> outDir;
  std::optional<std::string> output;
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
      if (f != "jpg" && f != "jpeg" && f != "tif" && f != "bmp" && f != "pdf")
        throw UsageError("--format is \"" + value + "\", expected jpg, jpeg, tif, bmp or pdf");
      if (!CanSaveExtension("x." + f)) throw UsageError("--format " + f + ": this build cannot write that format");
      o.format = f;
    } else if (name == "--out-dir") {
      if (!std::filesystem::is_directory(value)) throw UsageError("--out-dir \"" + value + "\" is not an existing folder");
      o.outDir = value;
    } else if (name == "-o") {
      o.output = value;
    } else if (name == "--jobs" || name == "-j") {
      o.jobs = WholeNumber(name, value, 1, 256);
    } else {
      throw UsageError("unknown option \"" + a + "\"; see `mondoray-cli convert --help`");
    }
  }
  if (o.files.empty()) throw UsageError("convert needs at least one FILE; usage: mondoray-cli convert [OPTIONS] FILE...");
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
    std::string line = "[" + std::to_string(done_) + "/" + std::to_string(total_) + "]";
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

// The five operations and two blends of the conversion report 0..100 each; the file's share is
// the operations finished plus the running one's percentage.
constexpr int kConversionSteps = 7;

Outcome ConvertOne(const Options& o, const std::string& input, const std::string& output, size_t job, Display& display) {
  // A symlink at the output, even a dangling one, is an existing file: the save would replace it.
  if (!o.overwrite && std::filesystem::exists(std::filesystem::symlink_status(output))) {
    display.Note("mondoray-cli: skipped " + input + ": " + output + " exists (--overwrite replaces it)", false);
    return Outcome::Skipped;
  }
  display.Start(job, input);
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
    if (!session.Params.LoadWarning.empty())
      display.Note("mondoray-cli: warning: " + input + ": " + session.Params.LoadWarning, true);
    if (o.quality) session.Params.JPEG_Quality = *o.quality;
    session.Save(output);
  } catch (const ImageFileError& e) {
    display.Note(std::string("mondoray-cli: ") + e.what(), true);
    display.Finish(job);
    return Outcome::Failed;
  } catch (const std::bad_alloc&) {
    display.Note("mondoray-cli: " + input + ": not enough memory to convert it", true);
    display.Finish(job);
    return Outcome::Failed;
  } catch (const std::exception& e) {
    display.Note("mondoray-cli: " + input + ": the conversion failed: " + e.what(), true);
    display.Finish(job);
    return Outcome::Failed;
  }
  display.Finish(job);
  return Outcome::Converted;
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

  // Files are compared as files, not as names: "./a.jpg" is a.jpg, and so is a symlink to it.
  std::map<FileIdentity, std::string> inputs;
  for (const std::string& input : o.files) inputs.emplace(IdentifyFile(input), input);
  std::vector<std::string> outputs;
  std::vector<FileIdentity> outputFiles;
  for (const std::string& input : o.files) {
    outputs.push_back(OutputFor(o, input));
    outputFiles.push_back(IdentifyFile(outputs.back()));
    // Never replace a source, whatever --overwrite says.
    const auto source = inputs.find(outputFiles.back());
    if (source != inputs.end())
      throw UsageError("the output " + outputs.back() + " of " + input + " is the input " + source->second +
                       "; choose another output");
  }

  // Two inputs that would write the same file (photo.jpg and photo.png) must not race for it.
  std::vector<Outcome> outcomes(o.files.size(), Outcome::Converted);
  std::vector<size_t> work;
  std::set<FileIdentity> claimed;
  Display display(!o.quiet && isatty(STDERR_FILENO), !o.quiet, o.files.size());
  for (size_t i = 0; i < o.files.size(); ++i) {
    if (!claimed.insert(outputFiles[i]).second) {
      display.Note("mondoray-cli: " + o.files[i] + ": an earlier file is saved as " + outputs[i] + " already", true);
      outcomes[i] = Outcome::Failed;
    } else {
      work.push_back(i);
    }
  }

  const int cores = WorkerThreads();
  const size_t jobs = std::min(work.size(), static_cast<size_t>(o.jobs > 0 ? o.jobs : cores));
  std::atomic<size_t> next{0};
  auto runJob = [&](size_t job) {
    // The cores are shared out: each job's operations use their part of them.
    ScopedWorkerThreads share(std::max<int>(1, cores / static_cast<int>(jobs)));
    // Each job converts several files: their buffers are taken over from file to file.
    ScopedRepeatedWork repeated(work.size() > jobs);
    for (size_t k; (k = next.fetch_add(1)) < work.size();) {
      const size_t i = work[k];
      outcomes[i] = ConvertOne(o, o.files[i], outputs[i], job, display);
    }
  };
  {
    std::vector<std::jthread> threads;
    for (size_t job = 1; job < jobs; ++job) threads.emplace_back(runJob, job);
    if (jobs > 0) runJob(0);
  }
  display.Close();

  const auto count = [&](Outcome which) { return std::count(outcomes.begin(), outcomes.end(), which); };
  const long failed = count(Outcome::Failed);
  if (!o.quiet) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", seconds);
    std::cerr << "converted " << count(Outcome::Converted) << " of " << o.files.size() << " files, "
              << count(Outcome::Skipped) << " skipped, " << failed << " failed (" << time << ")\n";
  }
  return failed ? kExitFailed : kExitOk;
}

}  // namespace mondoray::cli
