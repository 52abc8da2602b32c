#include <gtest/gtest.h>
// The manual page and the bash completion of mondoray-cli against the program itself: every
// command, every option its help texts name, every step of the step table and every exit code
// must be in both (exit codes in the manual only), so neither drifts from the program.

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "cli/commands.h"
#include "cli/steps.h"
#include "test_support.h"

namespace mondoray {
namespace {

std::string Help(const std::vector<std::string>& args) {
  const test::CliResult r = test::RunCliProgram(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.out;
}

// The options a help text declares: the first word of each indented line that starts with '-'.
std::set<std::string> DeclaredOptions(const std::string& help) {
  std::set<std::string> options;
  static const std::regex line(R"(^ +(-[-a-z]+))");
  std::istringstream in(help);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (std::regex_search(text, m, line)) options.insert(m[1]);
  }
  return options;
}

// The manual's source with "\-" as '-' and without font changes.
std::string ManText() {
  const std::string text = test::ReadText(std::string(MONDORAY_SOURCE_DIR) + "/data/man/mondoray-cli.1");
  return std::regex_replace(std::regex_replace(text, std::regex(R"(\\-)"), "-"), std::regex(R"(\\f[BIRP])"), "");
}

bool HasWord(const std::string& text, const std::string& word) {
  return std::regex_search(text, std::regex("(^|[^-A-Za-z0-9_])" + std::regex_replace(word, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                            "($|[^-A-Za-z0-9_])"));
}

// What the completion offers after these words (the last one being completed), run in folder.
std::set<std::string> Completions(const std::vector<std::string>& words, const std::string& folder = ".") {
  std::string script = "cd \"$1\" && shift && source \"$0\" && compopt() { :; } && COMP_WORDS=(\"$@\") && "
                       "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && _mondoray_cli && printf '%s\\n' \"${COMPREPLY[@]}\"";
  std::vector<std::string> args{"bash", "-c", script, std::string(MONDORAY_SOURCE_DIR) + "/data/completion/mondoray-cli.bash",
                                folder, "mondoray-cli"};
  args.insert(args.end(), words.begin(), words.end());
  const test::CliResult r = test::RunProgram(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::set<std::string> offered;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) offered.insert(line);
  return offered;
}

TEST(CliDocsTest, TheManualNamesEveryCommandOptionStepAndExitCode) {
  const std::string man = ManText();
  for (const std::string& option : DeclaredOptions(Help({"--help"})))
    EXPECT_TRUE(HasWord(man, option)) << "mondoray-cli --help declares " << option;
  for (const cli::Command& c : cli::AllCommands()) {
    EXPECT_NE(man.find("\n.SS " + std::string(c.name) + " "), std::string::npos) << c.name;
    for (const std::string& option : DeclaredOptions(Help({std::string(c.name), "--help"})))
      EXPECT_TRUE(HasWord(man, option)) << c.name << " --help declares " << option;
  }
  for (const EditKind& step : EditKinds()) {
    const std::string usage = std::string(step.name) + (step.arguments.empty() ? "" : "=");
    EXPECT_TRUE(std::regex_search(man, std::regex("\n\\.TP\n\\.B[IR]? " + usage + "[ \n]"))) << "step " << usage;
  }
  // "Exit codes: 0 done, 1 the work failed, 2 a usage error." names each code before a comma or the start.
  const std::string exits = man.substr(std::min(man.find("\n.SH EXIT STATUS"), man.size()));
  const std::string help = Help({"--help"});
  std::smatch sentence;
  ASSERT_TRUE(std::regex_search(help, sentence, std::regex(R"(Exit codes:([^.]*))")));
  const std::string listed = sentence[1];
  const std::regex code(R"((^|,) (\d+) )");
  int codes = 0;
  for (std::sregex_iterator it(listed.begin(), listed.end(), code), end; it != end; ++it, ++codes)
    EXPECT_NE(exits.find("\n.TP\n.B " + (*it)[2].str() + "\n"), std::string::npos) << "exit code " << (*it)[2];
  EXPECT_EQ(codes, 3) << listed;

  // groff has nothing to say about the pages.
  for (const char* page : {"mondoray-cli.1", "mondoray.1"}) {
    const test::CliResult r =
        test::RunProgram({"man", "--warnings", "-l", std::string(MONDORAY_SOURCE_DIR) + "/data/man/" + page});
    EXPECT_EQ(r.exitCode, 0) << page;
    EXPECT_EQ(r.err, "") << page;
  }
}

TEST(CliDocsTest, TheCompletionOffersEveryCommandOptionAndStep) {
  std::set<std::string> first = Completions({""});
  for (const cli::Command& c : cli::AllCommands()) EXPECT_TRUE(first.contains(std::string(c.name))) << c.name;
  for (const std::string& option : DeclaredOptions(Help({"--help"})))
    EXPECT_TRUE(Completions({"-"}).contains(option)) << option;
  for (const cli::Command& c : cli::AllCommands())
    for (const std::string& option : DeclaredOptions(Help({std::string(c.name), "--help"})))
      EXPECT_TRUE(Completions({std::string(c.name), "-"}).contains(option)) << c.name << " " << option;

  const std::set<std::string> steps = Completions({"apply", "in.png", "out.jpg", ""});
  for (const EditKind& step : EditKinds()) {
    const std::string offered = std::string(step.name) + (step.arguments.empty() ? "" : "=");
    EXPECT_TRUE(steps.contains(offered)) << "step " << offered;
  }
  EXPECT_EQ(steps.size(), EditKinds().size());

  // Values and file names, spaces and all.
  EXPECT_EQ(Completions({"convert", "--format", ""}), (std::set<std::string>{"jpg", "jpeg", "tif", "bmp", "pdf", "png"}));
  EXPECT_EQ(Completions({"convert", "--channels", ""}), (std::set<std::string>{"auto", "rgb"}));
  test::ScratchDir dir;
  std::ofstream(dir.Path("a photo.jpg")) << "x";
  std::filesystem::create_directory(dir.Path("album"));
  EXPECT_EQ(Completions({"convert", "a"}, dir.Dir().string()), (std::set<std::string>{"a photo.jpg", "album"}));
  EXPECT_EQ(Completions({"convert", "--out-dir", "a"}, dir.Dir().string()), (std::set<std::string>{"album"}));
  EXPECT_EQ(Completions({"--max-megapixels", "9", "info", "--json", "a"}, dir.Dir().string()),
            (std::set<std::string>{"a photo.jpg", "album"}));
  EXPECT_EQ(Completions({"apply", "a"}, dir.Dir().string()), (std::set<std::string>{"a photo.jpg", "album"}));
}

// The 1.0 spellings are accepted, but the help, the manual and the completion teach only the new
// ones (the manual says in a sentence that the old ones still work).
TEST(CliDocsTest, HelpManualAndCompletionShowOnlyTheNewSpellings) {
  const std::string help = Help({"apply", "--help"}), man = ManText();
  const std::set<std::string> steps = Completions({"apply", "in.png", "out.jpg", ""});
  for (const EditKind& step : EditKinds()) {
    if (step.alias.empty()) continue;
    const std::string alias(step.alias);
    EXPECT_FALSE(HasWord(help, alias)) << alias;
    EXPECT_FALSE(HasWord(man, alias)) << alias;
    EXPECT_FALSE(steps.contains(alias) || steps.contains(alias + "=")) << alias;
  }
  for (const char* old : {"Contrast", "Tiefen", "AutoEqualize", "WallisFilter", "Lum"}) {
    EXPECT_FALSE(HasWord(help, old)) << old;
    EXPECT_FALSE(HasWord(man, old)) << old;
  }
  const std::regex oldFormat(R"(\bie(null|[0-9]+[a-zA-Z]*|CMYK|CIELab)\b)");
  EXPECT_FALSE(std::regex_search(help, oldFormat)) << help;
  EXPECT_FALSE(std::regex_search(man, oldFormat));
}

}  // namespace
}  // namespace mondoray
