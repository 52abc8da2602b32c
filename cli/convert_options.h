#pragma once
// The options of `mondoray-cli convert`, declared once: the parser and --help both read the table
// in convert_options.cpp.

#include <optional>
#include <string>
#include <vector>

namespace mondoray::cli {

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
  std::vector<std::string> files;
};

// The whole of `convert --help`.
std::string ConvertHelp();

// Throws UsageError for an unknown option, a bad value or options that exclude each other.
ConvertOptions ParseConvertOptions(const std::vector<std::string>& args);

// Where input is saved: -o, else NAME_bw.jpg (with --format's extension) beside the source or in
// --out-dir.
std::string OutputFor(const ConvertOptions& o, const std::string& input);

}  // namespace mondoray::cli
