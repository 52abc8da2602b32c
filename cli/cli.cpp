/*
 * RunCli is the entry of mondoray-cli and proceeds in a fixed order. It first sets up the removal
 * of temporary files on signals. It then strips --max-megapixels from the whole line and writes
 * the limit into Settings before any command runs. It dispatches the first remaining word to help,
 * the version, or a command from AllCommands. It turns every escaping exception into an exit code:
 * UsageError gives 2, and memory shortage or any other exception gives 1.
 */
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <iostream>

#include "cli/commands.h"
#include "cli/usage_error.h"
#include "engine/errors.h"
#include "engine/global_settings.h"
#include "imagefiles/atomic_file.h"

namespace mondoray::cli {

namespace {

void PrintHelp() {
  std::cout << "Usage: mondoray-cli [--max-megapixels N] COMMAND ARGS...\n\n"
               "Turns colour photographs into optimised black-and-white images.\n\nCommands:\n";
  for (const Command& c : AllCommands()) std::cout << "  " << c.synopsis << "\n      " << c.summary << '\n';
  std::cout << "\nOptions:\n"
               "  --max-megapixels N  refuse images above N megapixels (default 256, or the\n"
               "                      environment variable MONDORAY_MAX_MEGAPIXELS)\n"
               "  --help              show this help; COMMAND --help shows a command's own\n"
               "  --version           show the version\n\n"
               "Exit codes: 0 done, 1 the work failed, 2 a usage error.\n";
}

// One text is shared by the option's message and the environment variable's, so both state the
// same accepted range.
constexpr const char* kMegapixelsExpected = "a whole number from 1 to 1000000";

// Takes --max-megapixels N (or =N) from anywhere on the line; without it, a value of
// MONDORAY_MAX_MEGAPIXELS that is not a limit is refused like the option's.
std::vector<std::string> TakeGlobalOptions(std::vector<std::string> args) {
  std::vector<std::string> rest;
  bool limitGiven = false;
  // Each occurrence is taken out and parsed, and each one overwrites Settings, so when the option
  // is given twice the last value wins.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string value;
    if (args[i] == "--max-megapixels") {
      if (i + 1 >= args.size()) throw UsageError("--max-megapixels needs a number of megapixels");
      value = args[++i];
    } else if (args[i].rfind("--max-megapixels=", 0) == 0) {
      // 17 is the length of "--max-megapixels=", so "--max-megapixels=300" yields "300".
      value = args[i].substr(17);
    } else {
      rest.push_back(args[i]);
      continue;
    }
    const std::optional<int64_t> megapixels = ParseMaxMegapixels(value);
    if (!megapixels) throw UsageError("--max-megapixels is \"" + value + "\", expected " + kMegapixelsExpected);
    // Converts megapixels to pixels: 300 becomes 300,000,000; in int64_t even 1,000,000 megapixels
    // fits.
    Settings().maxPixels = *megapixels * 1'000'000;
    limitGiven = true;
  }
  const char* environment = std::getenv("MONDORAY_MAX_MEGAPIXELS");
  // An empty variable counts as unset, and the variable is only checked when the option is absent;
  // a valid value is not written to Settings here.
  if (!limitGiven && environment && *environment && !ParseMaxMegapixels(environment))
    throw UsageError(std::string("the environment variable MONDORAY_MAX_MEGAPIXELS is \"") + environment +
                     "\", expected " + kMegapixelsExpected + " (or unset it)");
  return rest;
}

}  // namespace

// The table is built once on first call; its order is the order help lists the commands in.
const std::vector<Command>& AllCommands() {
  static const std::vector<Command> commands = {
      {"convert", "convert [OPTIONS] FILE|FOLDER...",
       "convert photos to black and white as on opening, saved as NAME_bw.jpg (see convert --help)", RunConvert},
      {"apply", "apply IN OUT [--recipe FILE] [STEP...]",
       "load IN, replay the recipe and apply the steps in order, write OUT (see apply --help)", RunApply},
      {"info", "info [--json] FILE...",
       "print format, size, pixel format, JPEG quality and EXIF facts of each file (see info --help)", RunInfo},
  };
  return commands;
}

int RunCli(int argc, const char* const* argv) {
  RemoveTemporaryFilesOnSignals();
  try {
    // Global options go first, so the limit may stand before or after the command name.
    std::vector<std::string> args = TakeGlobalOptions(std::vector<std::string>(argv + 1, argv + argc));
    // With no command left, help is printed but the exit code still marks a usage error.
    if (args.empty()) {
      PrintHelp();
      return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
      PrintHelp();
      return kExitOk;
    }
    if (args[0] == "--version") {
      std::cout << "mondoray-cli " << MONDORAY_VERSION << '\n';
      return kExitOk;
    }
    // Names match exactly and case-sensitively; the command receives only the arguments after its
    // name.
    for (const Command& c : AllCommands())
      if (args[0] == c.name) return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
    throw UsageError("unknown command \"" + args[0] + "\"; `mondoray-cli --help` lists the commands");
  } catch (const UsageError& e) {
    std::cerr << "mondoray-cli: " << e.what() << '\n';
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    std::cerr << "mondoray-cli: not enough memory\n";
    return kExitFailed;
  } catch (const std::exception& e) {
    std::cerr << "mondoray-cli: " << e.what() << '\n';
    return kExitFailed;
  }
}

}  // namespace mondoray::cli
