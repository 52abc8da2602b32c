/*
 * Parses the arguments of the convert command against one static table of options, each entry
 * holding its spelling, an optional alias, the name of its value, its help lines and a setter that
 * writes into ConvertOptions. ParseConvertOptions walks the arguments, passes each option's value
 * to its setter, which may throw UsageError, and runs the checks between options only after the
 * last argument. ConvertHelp lays out the same table, so each option the parser knows appears in
 * the help under its long name. Alongside are the shard hash, the parsers for --shard, --mix,
 * --grain and --tone, and the rule that derives each output path.
 */
#include "cli/convert_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <string_view>

#include "cli/convert_recipe.h"
#include "cli/usage_error.h"
#include "engine/text.h"
#include "imagefiles/codec.h"
#include "imagefiles/file_identity.h"
#include "imagefiles/format_table.h"
#include "imagefiles/image_io.h"
#include "shell/file_names.h"

namespace mondoray::cli {

namespace {

// The order here is the order FormatChoices lists them in. The --format setter also accepts only
// these names, compared after lowercasing.
constexpr std::array<std::string_view, 6> kFormats = {"jpg", "jpeg", "tif", "bmp", "pdf", "png"};

// "jpg, jpeg, tif, bmp, pdf or png"
std::string FormatChoices() { return ListInWords({kFormats.begin(), kFormats.end()}); }

// from_chars must consume the whole text, so "80x", " 80" and "+80" are all rejected. The message
// quotes the option as the user spelled it; for example "-j" and "--jobs" each produce their own
// spelling.
int WholeNumber(const std::string& option, const std::string& text, int min, int max) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
    throw UsageError(option + " is \"" + text + "\", expected a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max));
  return value;
}

// A setter receives the spelling that was given, so an error it throws names the option the way
// the user typed it.
struct OptionDef {
  std::string_view name;   // as --help shows it
  std::string_view alias;  // a short spelling --help leaves out, or empty
  std::string_view value;  // the value's name; empty for a switch
  std::string help;        // its lines, joined by '\n'
  // name is the spelling given.
  void (*set)(ConvertOptions& o, const std::string& name, const std::string& value);
};

// The table is built once, on the first call, and the parser, FindOption and ConvertHelp all read
// it. The --format help is computed from kFormats at that point.
const std::vector<OptionDef>& Options() {
  static const std::vector<OptionDef> options = {
      {"--files-from", "", "LIST",
       "convert the files named in LIST (- for standard input), one\n"
       "a line, read as the run goes; instead of FILE arguments",
       [](ConvertOptions& o, const std::string&, const std::string& v) { o.filesFrom = v; }},
      {"--recursive", "-r", "",
       "convert the photos in the subfolders of a FOLDER too (links\n"
       "to folders are not followed)",
       [](ConvertOptions& o, const std::string&, const std::string&) { o.recursive = true; }},
      {"--null", "", "",
       "names in LIST end with a NUL byte, not a line break\n"
       "(find -print0)",
       [](ConvertOptions& o, const std::string&, const std::string&) { o.null = true; }},
      {"--report", "", "FILE",
       "write one JSON object a line for every input as it finishes\n"
       "(- for standard output): input, output, status (done,\n"
       "skipped or failed), message, quality, width, height,\n"
       "channels, ms (and recipe_sha256 with --recipe; mix and\n"
       "mix_clipped, the share of pixels the mix clipped, with\n"
       "--mix or a recipe's mix)",
       [](ConvertOptions& o, const std::string&, const std::string& v) { o.report = v; }},
      {"--mix", "", "SETTINGS",
       "how colours become grey in the conversion, e.g.\n"
       "film=tri-x-400,filter=red,blue=-40 (see Black-and-white mix)",
       [](ConvertOptions& o, const std::string&, const std::string& v) { o.mix = ParseMixOption(v); }},
      {"--grain", "", "SETTINGS",
       "add film grain after the conversion and the recipe, e.g.\n"
       "size=1.2,strength=40,bias=50 (see Toning and film grain)",
       [](ConvertOptions& o, const std::string&, const std::string& v) { o.grain = ParseFinishingOption("grain", v); }},
      {"--tone", "", "SETTINGS",
       "tone the picture last, after the grain, e.g.\n"
       "preset=selenium,strength=60 (see Toning and film grain)",
       [](ConvertOptions& o, const std::string&, const std::string& v) { o.tone = ParseFinishingOption("tone", v); }},
      {"--recipe", "", "FILE",
       "after the conversion, apply the edits of the recipe FILE\n"
       "(one a line, as apply's steps; see mondoray-cli(1))",
       [](ConvertOptions& o, const std::string&, const std::string& v) { o.recipe = LoadRecipeOption(v); }},
      {"--quality", "", "Q", "JPEG quality 1..100 instead of the source's",
       [](ConvertOptions& o, const std::string& name, const std::string& v) { o.quality = WholeNumber(name, v, 1, 100); }},
      {"--format", "", "F", FormatChoices() + " (the name ends _bw.F)",
       [](ConvertOptions& o, const std::string&, const std::string& v) {
         // Lowercasing lets "JPG" pass the check, and the stored format is always the lowercase
         // name.
         const std::string f = ToLowerAscii(v);
         if (std::find(kFormats.begin(), kFormats.end(), f) == kFormats.end())
           throw UsageError("--format is \"" + v + "\", expected " + FormatChoices());
         // A name in kFormats must also be writable by this build. The test goes through the same
         // extension check that -o uses, using a throwaway file name.
         if (!CanSaveExtension("x." + f)) throw UsageError("--format " + f + ": this build cannot write that format");
         o.format = f;
       }},
      {"--channels", "", "C",
       "auto: a grey picture as one channel (grey JPEG, PNG, TIFF\n"
       "or PDF), a picture in colour as RGB; rgb: three channels\n"
       "always, for printer drivers that want them",
       [](ConvertOptions& o, const std::string&, const std::string& v) {
         const std::string c = ToLowerAscii(v);
         if (c != "auto" && c != "rgb") throw UsageError("--channels is \"" + v + "\", expected auto or rgb");
         // Only "rgb" gives Rgb; "auto" in any letter case gives Auto, and any other value has
         // already thrown.
         o.channels = c == "rgb" ? Channels::Rgb : Channels::Auto;
       }},
      {"--out-dir", "", "DIR",
       "write into DIR (which must exist), not beside the source;\n"
       "the subfolders of a FOLDER are made again below it",
       [](ConvertOptions& o, const std::string&, const std::string& v) {
         // The folder must exist when the options are parsed, so a wrong --out-dir fails before
         // any file is converted.
         if (!std::filesystem::is_directory(v)) throw UsageError("--out-dir \"" + v + "\" is not an existing folder");
         o.outDir = v;
       }},
      {"-o", "", "FILE", "the output file, for a single FILE only",
       [](ConvertOptions& o, const std::string&, const std::string& v) { o.output = v; }},
      {"--jobs", "-j", "N", "files converted at once (default: the number of cores)",
       [](ConvertOptions& o, const std::string& name, const std::string& v) { o.jobs = WholeNumber(name, v, 1, 256); }},
      {"--overwrite", "", "", "replace existing output files (otherwise they are skipped)",
       [](ConvertOptions& o, const std::string&, const std::string&) { o.overwrite = true; }},
      {"--shard", "", "K/N",
       "convert only the K-th of N shares of the files (K from 0\n"
       "to N-1): N runs with K = 0..N-1 convert every file once,\n"
       "e.g. $SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT",
       [](ConvertOptions& o, const std::string&, const std::string& v) { o.shard = ParseShard(v); }},
      {"--quiet", "-q", "", "no progress, skip notes or summary; errors are still shown",
       [](ConvertOptions& o, const std::string&, const std::string&) { o.quiet = true; }},
  };
  return options;
}

// This is a linear search that returns the first entry whose name or non-empty alias equals the
// spelling given, or null.
const OptionDef* FindOption(std::string_view name) {
  for (const OptionDef& def : Options())
    if (name == def.name || (!def.alias.empty() && name == def.alias)) return &def;
  return nullptr;
}

// Produces the option as the help shows it, for example "--quality Q", or just "--overwrite" for a
// switch.
std::string Usage(const OptionDef& def) {
  return std::string(def.name) + (def.value.empty() ? "" : " " + std::string(def.value));
}

// The checks between options, once all are read.
void CheckCombination(const ConvertOptions& o) {
  if (o.filesFrom && !o.files.empty())
    throw UsageError("FILE arguments and --files-from exclude each other; put every name in the list");
  if (!o.filesFrom && o.files.empty())
    throw UsageError("convert needs at least one FILE, FOLDER or --files-from LIST; usage: mondoray-cli convert [OPTIONS] FILE|FOLDER...");
  if (o.null && !o.filesFrom) throw UsageError("--null tells how the names of --files-from end; give --files-from");
  if (o.output && o.filesFrom) throw UsageError("-o names the output of a single FILE; use --out-dir with --files-from");
  // The report and the list are compared by file identity, not by their text, so two spellings of
  // one path are still caught. "-" stands for a standard stream and is never compared.
  if (o.report && o.filesFrom && *o.report != "-" && *o.filesFrom != "-" &&
      IdentifyFile(*o.report) == IdentifyFile(*o.filesFrom))
    throw UsageError("--report " + *o.report + " is the list of --files-from; choose another report file");
  if (o.output) {
    if (o.files.size() != 1) throw UsageError("-o names the output of a single FILE; use --out-dir for several");
    if (o.outDir) throw UsageError("-o and --out-dir exclude each other");
    if (!CanSaveExtension(*o.output))
      throw UsageError("-o \"" + *o.output + "\": its extension names no format that can be written");
    // Compares the codecs the two extensions map to, not the extension text itself.
    if (o.format && CodecForExtension(LowerExtension(*o.output)) != CodecForExtension("." + *o.format))
      throw UsageError("-o \"" + *o.output + "\" does not end in the --format " + *o.format);
  }
}

}  // namespace

// This is 64-bit FNV-1a over the key's bytes. The result depends on nothing but the key, so each
// run assigns a file to the same share no matter in which order it reads the list. The default
// count of 1 puts every key in share 0.
bool Shard::Holds(std::string_view key) const {
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  return hash % count == index;
}

std::string Shard::Text() const { return std::to_string(index) + "/" + std::to_string(count); }

// Both parts must be non-empty runs of digits that fit in uint32_t. As examples, "3/4" gives index
// 3 and count 4, while "/4", "3/" and "-1/4" are rejected by the first check.
Shard ParseShard(const std::string& text) {
  const size_t slash = text.find('/');
  const auto number = [](std::string_view digits, uint32_t& value) {
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
  };
  Shard shard;
  if (slash == std::string::npos || !number(std::string_view(text).substr(0, slash), shard.index) ||
      !number(std::string_view(text).substr(slash + 1), shard.count))
    throw UsageError("--shard is \"" + text + "\", expected K/N: two whole numbers with 0 <= K < N, e.g. 0/4");
  // N is tested before K, so "0/0" reports the count. Holds can then divide by count safely.
  if (shard.count == 0) throw UsageError("--shard " + text + ": N, the number of shares, must be at least 1");
  // "4/4" fails here with the message that the shares are 0 to 3.
  if (shard.index >= shard.count)
    throw UsageError("--shard " + text + ": K must be below N (the shares are 0 to " + std::to_string(shard.count - 1) +
                     ")");
  return shard;
}

// The names --mix takes, wrapped to the help's width.
std::string MixHelp() {
  // Wraps greedily at 79 columns. The first line starts with two spaces and the head, and each
  // later line starts with four spaces. Every name except the last carries a comma, and a word is
  // added to the current line only while the line, a space and the word together fit.
  auto wrapped = [](const std::string& head, const std::vector<std::string_view>& names) {
    std::string text, line = "  " + head;
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string word = std::string(names[i]) + (i + 1 < names.size() ? "," : "");
      if (line.size() + 1 + word.size() > 79) {
        text += line + "\n";
        line = "    " + word;
      } else {
        line += " " + word;
      }
    }
    return text + line + "\n";
  };
  std::vector<std::string_view> films, filters, colours;
  // Only the bases that IsFilmBase accepts are listed as film names.
  for (const MixBase& base : MixBases())
    if (IsFilmBase(base.name)) films.push_back(base.name);
  for (const ColourFilter& filter : ColourFilters()) filters.push_back(filter.name);
  for (const MixColour& colour : MixColours()) colours.push_back(colour.name);
  return "Black-and-white mix (--mix, and the mix line of a recipe): comma-separated\n"
         "parts, each at most once, in any order; greys stay exactly as they are.\n" +
         wrapped("film=NAME   channel weights of a film:", films) +
         "  base=luminance (the default) or base=panchromatic (a third each)\n"
         "  weights=R:G:B   a free mix in percent, each -200..200, not summing to 0\n" +
         wrapped("filter=NAME   a lens filter on top:", filters) +
         wrapped("COLOUR=N   -100..100, +-100 about +-1.5 stops at full saturation:", colours);
}

// The parts of --tone and --grain, and the toning presets.
std::string FinishingHelp() {
  std::string presets;
  for (const TonePreset& preset : TonePresets()) presets += (presets.empty() ? "" : ", ") + std::string(preset.name);
  return "Toning and film grain (--tone, --grain, the tone and grain lines of a recipe):\n"
         "comma-separated parts, each at most once, in any order.\n"
         "  tone: preset=NAME (" + presets + "),\n"
         "    shadows=H:S and highlights=H:S (hue 0..360, saturation 0..100), balance=N\n"
         "    (-100..100, above 0 the highlights' colour reaches further), strength=N\n"
         "    (0..100, 100); each pixel keeps its luminance, black and white stay\n"
         "  grain: size=N (thousandths of the short side, 0.1..20, 1), strength=N\n"
         "    (0..100, 40), bias=N (0..100, 50: less in deep shadows and highlights),\n"
         "    seed=N (another pattern); the pattern follows the picture's pixels\n";
}

std::string ConvertHelp() {
  size_t width = 0;
  // The width is that of the longest usage; "--files-from LIST" has 17 characters, so every help
  // text starts at column 21: two spaces of indent, the usage padded to 17, then two more spaces.
  for (const OptionDef& def : Options()) width = std::max(width, Usage(def).size());
  std::string options;
  for (const OptionDef& def : Options()) {
    const std::string usage = Usage(def);
    options += "  " + usage + std::string(width - usage.size() + 2, ' ');
    // Each line break in the help text is followed by width + 4 spaces, so continuation lines line
    // up under the first line of that option's help.
    for (char c : def.help) options += c == '\n' ? "\n" + std::string(width + 4, ' ') : std::string(1, c);
    options += '\n';
  }
  return "Usage: mondoray-cli convert [OPTIONS] FILE|FOLDER...\n"
         "       mondoray-cli convert [OPTIONS] --files-from LIST\n\n"
         "Opens each photo, converts it to black and white as the desktop program does on\n"
         "opening, and saves it as NAME_bw.jpg beside the source: a JPEG source keeps its\n"
         "estimated quality (others get 80) and its EXIF data.\n\n"
         "A FOLDER, given or named in LIST, stands for the photos in it in name order: the\n"
         "files this program reads, told by their content. Its own outputs (NAME_bw.*) and\n"
         "hidden files are left out; other files are skipped with a note. Subfolders are\n"
         "skipped and listed at the end unless --recursive is given.\n\n"
         "Options:\n" +
         options + "\n" + MixHelp() + "\n" + FinishingHelp() +
         "\n"
         "A file of the list that an earlier one is saved as, or whose output is a file the\n"
         "list named before, fails and is left alone.\n\n"
         "Exit codes: 0 every file converted or skipped, 1 a file failed (the others are\n"
         "still converted), 2 a usage error.\n";
}

MixOption ParseMixOption(const std::string& settings) {
  try {
    // The settings are parsed as a recipe's mix step. The canonical text is the printed step minus
    // its first four characters, the length of "mix=", and the min keeps substr in range if the
    // printed text is shorter than that.
    const Edit edit = ParseEdit("mix=" + settings);
    return {GreyMixOf(edit), PrintEdit(edit).substr(std::min<size_t>(4, PrintEdit(edit).size()))};
  } catch (const EditError& e) {
    std::string why = e.what();
    // Strips the 10-character "step mix: " prefix, so the message reads as a message about --mix
    // rather than about a recipe step.
    if (why.rfind("step mix: ", 0) == 0) why = why.substr(10);
    throw UsageError("--mix \"" + settings + "\": " + why);
  }
}

Edit ParseFinishingOption(const std::string& kind, const std::string& settings) {
  try {
    return ParseEdit(kind + "=" + settings);
  } catch (const EditError& e) {
    std::string why = e.what();
    // Strips the step prefix for the given kind, in the same way the mix parser does.
    if (const std::string step = "step " + kind + ": "; why.rfind(step, 0) == 0) why = why.substr(step.size());
    throw UsageError("--" + kind + " \"" + settings + "\": " + why);
  }
}

ConvertOptions ParseConvertOptions(const std::vector<std::string>& args) {
  ConvertOptions o;
  bool filesOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An argument is taken as a file if it comes after "--", is empty, is a lone "-" (standard
    // input), or does not start with '-'.
    if (filesOnly || a.empty() || a[0] != '-' || a == "-") {
      o.files.push_back(a);
      continue;
    }
    if (a == "--") {
      filesOnly = true;
      continue;
    }
    // A switch matches only by its exact spelling, so "--overwrite=yes" falls through, is split
    // into "--overwrite", and is then reported as unknown because it takes no value.
    if (const OptionDef* def = FindOption(a); def && def->value.empty()) {
      def->set(o, a, {});
      continue;
    }
    // Options with a value: "--name VALUE" or "--name=VALUE".
    std::string name = a, value;
    const size_t eq = a.find('=');
    // The "--name=VALUE" form is recognised only for arguments beginning with "--". A short option
    // such as "-j" takes the next argument, so "-j 4" works and "-j4" is unknown. The next
    // argument is taken even if it starts with '-', as in "-o -".
    if (eq != std::string::npos && a.rfind("--", 0) == 0) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    } else {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value; see `mondoray-cli convert --help`");
      value = args[++i];
    }
    const OptionDef* def = FindOption(name);
    if (!def || def->value.empty()) throw UsageError("unknown option \"" + a + "\"; see `mondoray-cli convert --help`");
    def->set(o, name, value);
  }
  // Runs after every argument has been read, so the checks between options do not depend on the
  // order in which the options were given.
  CheckCombination(o);
  return o;
}

std::string OutputFor(const ConvertOptions& o, const std::string& input, const std::string& subfolder) {
  if (o.output) return *o.output;
  std::string name = DefaultSaveName(input);
  // This replaces the last three characters, the "jpg" of the default name. For a default name
  // such as photo_bw.jpg, --format tif gives photo_bw.tif and --format jpeg gives photo_bw.jpeg.
  if (o.format) name = name.substr(0, name.size() - 3) + *o.format;  // "..._bw.jpg"
  if (!o.outDir) return FolderPart(input) + name;
  // With --out-dir, the subfolder in which the file was found is recreated below DIR. An empty
  // subfolder places the output directly in DIR.
  return (std::filesystem::path(*o.outDir) / subfolder / name).string();
}

}  // namespace mondoray::cli
