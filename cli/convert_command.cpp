// mondoray-cli convert FILE|FOLDER...: what the desktop program does to every photo it opens and saves
// under the proposed name, for many files at once. The options, the progress display and the
// plan of the files are beside it (convert_options, convert_display, convert_plan).

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/convert_display.h"
#include "cli/convert_options.h"
#include "cli/convert_plan.h"
#include "cli/json_text.h"
#include "cli/name_list.h"
#include "cli/report_file.h"
#include "engine/errors.h"
#include "engine/large_buffer.h"
#include "engine/parallel_rows.h"
#include "engine/sha256.h"
#include "imagefiles/codec.h"
#include "imagefiles/format_table.h"
#include "imagefiles/image_io.h"
#include "shell/auto_convert.h"
#include "shell/edit_values.h"
#include "shell/file_names.h"
#include "shell/recipe.h"
#include "shell/session.h"

namespace mondoray::cli {

namespace {

enum class Outcome { Converted, Skipped, Failed };

// What became of one input: the report's line.
struct Result {
  Outcome outcome = Outcome::Failed;
  std::string message;  // why it failed or was skipped, or a load warning
  std::optional<int> quality;  // of a JPEG output
  std::optional<int> width, height;
  std::optional<int> channels;  // of the saved file: 1 grey, 3 RGB
  std::optional<std::string> mix;  // with --mix or a recipe's mix: its text and the share it clipped
  double mixClipped = 0;
};

bool HasMix(const std::optional<Recipe>& recipe) {
  return recipe && std::any_of(recipe->Edits().begin(), recipe->Edits().end(), [](const Edit& e) { return e.kind == "mix"; });
}

Result ConvertOne(const ConvertOptions& o, const std::string& input, const std::string& output, size_t job,
                  ProgressDisplay& display) {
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
    Session session;
    // The file's share is the stages finished plus the running one's percentage.
    int finished = 0;
    session.processor.onProgress = [&](Processor&, int percent) {
      display.Percent(job, (finished * 100 + std::clamp(percent, 0, 100)) / kConversionStages);
    };
    session.processor.onFinishWork = [&](Processor&) { finished = std::min(finished + 1, kConversionStages - 1); };
    session.afterLoad = [&](Processor& proc) {
      // Before the conversion: a picture the output format cannot hold is refused at once.
      const std::string problem = SaveSizeProblem(output, proc.Picture().Width(), proc.Picture().Height());
      if (!problem.empty()) throw ImageFileError(input, problem + ", the format of " + output);
      AutoConvert(proc, {}, session.Conversion());
    };
    if (o.mix) session.openMix = o.mix->settings;
    // A recipe's mix remakes the picture from the colour stage.
    session.keepColourStage = HasMix(o.recipe);
    // No edit is ever undone here: a snapshot before each of the recipe's would only cost time and memory.
    session.undo.SetLimit(0);
    session.Open(input);
    if (!session.fileInfo.loadWarning.empty()) {
      result.message = input + ": " + session.fileInfo.loadWarning;
      display.Note("mondoray-cli: warning: " + result.message, true);
    }
    if (o.recipe) {
      ApplyRecipe(session, *o.recipe);
      // The recipe may have enlarged the picture beyond what the output format holds.
      const std::string problem = SaveSizeProblem(output, session.Image().Width(), session.Image().Height());
      if (!problem.empty()) throw ImageFileError(input, "after the recipe, " + problem + ", the format of " + output);
    }
    // The finishing comes last, the toning after the grain, as on a print.
    if (o.grain) session.Apply(*o.grain);
    if (o.tone) session.Apply(*o.tone);
    // --quality goes to this save only; the quality the open estimated stays the source's.
    WriteOptions options = session.writeOptions;
    if (o.quality) options.jpegQuality = *o.quality;
    options.channels = o.channels;
    // The subfolder of a folder's file below --out-dir: names found in the walk, so only below it.
    if (const std::filesystem::path folder = std::filesystem::path(output).parent_path(); o.outDir && !folder.empty()) {
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      if (error) throw ImageFileError(output, "its folder " + folder.string() + " cannot be made: " + error.message());
    }
    result.channels = session.Save(output, options);
    result.outcome = Outcome::Converted;
    if (const ImageCodec* codec = CodecForExtension(LowerExtension(output)); codec && codec->name == "JPEG")
      result.quality = options.jpegQuality;
    result.width = session.Image().Width();
    result.height = session.Image().Height();
    if (o.mix || HasMix(o.recipe)) {
      const std::string text = PrintEdit(MixEditOf(session.CurrentMix()));
      result.mix = text.size() > 4 ? text.substr(4) : "";  // without "mix="
      const MixCounts& counts = session.LastMixCounts();
      result.mixClipped = counts.pixels ? static_cast<double>(counts.clipped) / static_cast<double>(counts.pixels) : 0.0;
    }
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

// recipeSha256: of the --recipe file's bytes, or empty.
nlohmann::ordered_json ReportLine(const ConvertOptions& o, const PlannedFile& entry, const Result& result, long long ms,
                                  const std::string& recipeSha256) {
  static constexpr const char* kStatus[] = {"done", "skipped", "failed"};
  nlohmann::ordered_json line;
  SetName(line, "input", entry.input);
  if (entry.output.empty())
    line["output"] = nullptr;
  else
    SetName(line, "output", entry.output);
  line["status"] = kStatus[static_cast<int>(result.outcome)];
  line["message"] = result.message.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(result.message);
  line["quality"] = OrNull(result.quality);
  line["width"] = OrNull(result.width);
  line["height"] = OrNull(result.height);
  line["channels"] = OrNull(result.channels);
  line["ms"] = ms;
  if (o.shard) line["shard"] = o.shard->Text();
  if (!recipeSha256.empty()) line["recipe_sha256"] = recipeSha256;
  if (result.mix) {
    line["mix"] = *result.mix;
    line["mix_clipped"] = result.mixClipped;
  }
  return line;
}

// The number of files when it is known beforehand: FILE arguments only, no folder or list.
size_t KnownTotal(const ConvertOptions& o) {
  if (o.filesFrom) return 0;
  size_t total = 0;
  for (const std::string& input : o.files) {
    std::error_code error;
    if (std::filesystem::is_directory(input, error)) return 0;
    total += InShare(o, OutputFor(o, input));
  }
  return total;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      std::cout << ConvertHelp();
      return kExitOk;
    }
  }
  const ConvertOptions o = ParseConvertOptions(args);
  const auto started = std::chrono::steady_clock::now();
  if (!o.filesFrom) CheckConvertArguments(o);

  std::optional<NameList> list;
  if (o.filesFrom) list.emplace(*o.filesFrom, o.null ? '\0' : '\n');
  std::unique_ptr<ReportFile> report;
  std::optional<FileSet::Keys> reportKeys;
  if (o.report) {
    report = std::make_unique<ReportFile>(*o.report);
    if (*o.report != "-") reportKeys = FileSet::Of(*o.report);
  }
  FilePlanner planner(o, std::move(list), reportKeys);
  const std::string recipeSha256 = o.recipe ? Sha256Hex(o.recipe->Text()) : "";

  const size_t total = KnownTotal(o);
  ProgressDisplay display(!o.quiet && isatty(STDERR_FILENO), !o.quiet, total);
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
    // Each job converts several files (a list or folder is taken to hold many): their buffers are
    // taken over from file to file.
    ScopedRepeatedWork repeated(total == 0 || total > jobs);
    try {
      while (!stop) {
        const std::optional<PlannedFile> entry = planner.Next();
        if (!entry) break;
        const auto begun = std::chrono::steady_clock::now();
        Result result;
        if (!entry->refusal.empty()) {
          result.message = entry->refusal;
          display.Note("mondoray-cli: " + entry->refusal, true);
        } else if (!entry->skip.empty()) {
          result.outcome = Outcome::Skipped;
          result.message = entry->skip;
          display.Note("mondoray-cli: skipped " + entry->input + ": " + entry->skip, false);
        } else {
          result = ConvertOne(o, entry->input, entry->output, job, display);
        }
        (result.outcome == Outcome::Converted ? converted : result.outcome == Outcome::Skipped ? skipped : failed)++;
        if (report) {
          const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
          report->Write(ReportLine(o, *entry, result, ms.count(), recipeSha256));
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
    for (const SkippedFolder& folder : planner.SkippedFolders())
      std::cerr << "skipped the folder " << folder.path << ": " << folder.reason << '\n';
  }
  return failed || !planner.ListError().empty() || !runError.empty() ? kExitFailed : kExitOk;
}

}  // namespace mondoray::cli
