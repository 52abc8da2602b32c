#pragma once
// The options of `mondoray-cli convert`, declared once: the parser and --help both read the table
// in convert_options.cpp.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imagefiles/file_info.h"
#include "shell/recipe.h"
#include "shell/edit_values.h"

namespace mondoray::cli {

// --shard K/N: the K-th of N shares of the inputs. A file's share follows from its key alone, so
// N runs with K = 0..N-1 convert every file of a list once, in whatever order each reads it.
struct Shard {
  uint32_t index = 0, count = 1;
  // FNV-1a of the key's bytes, modulo count.
  bool Holds(std::string_view key) const;
  std::string Text() const;  // "K/N"
};

// "K/N" with 0 <= K < N; throws UsageError otherwise.
Shard ParseShard(const std::string& text);

// --mix SETTINGS: the mix and its canonical text.
struct MixOption {
  GreyMixSettings settings;
  std::string text;
};
// Throws UsageError naming the part that cannot be read.
MixOption ParseMixOption(const std::string& settings);

// --grain SETTINGS or --tone SETTINGS: the grain or tone edit of kind "grain" or "tone". Throws
// UsageError naming the option and the part that cannot be read.
Edit ParseFinishingOption(const std::string& kind, const std::string& settings);

struct ConvertOptions {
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
  bool recursive = false;
  std::optional<Shard> shard;
  std::optional<Recipe> recipe;  // read and checked as the option is parsed
  std::optional<MixOption> mix;
  std::optional<Edit> grain, tone;  // after the conversion and the recipe, the grain first
  Channels channels = Channels::Auto;  // --channels: a grey picture as one channel, or RGB
  std::vector<std::string> files;  // files and folders
};

// The whole of `convert --help`.
std::string ConvertHelp();

// Throws UsageError for an unknown option, a bad value or options that exclude each other.
ConvertOptions ParseConvertOptions(const std::vector<std::string>& args);

// Where input is saved: -o, else NAME_bw.jpg (with --format's extension) beside the source or in
// --out-dir, there below subfolder (the folder a file was found in, relative to the folder given).
std::string OutputFor(const ConvertOptions& o, const std::string& input, const std::string& subfolder = {});

}  // namespace mondoray::cli
