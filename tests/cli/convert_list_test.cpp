/*
 * Tests for convert reading its inputs from a list (--files-from) and writing a JSON-lines report
 * (--report). RunWithList feeds a list to mondoray-cli on standard input, and ReportLines and
 * LineFor read the report back, one parsed object per input. The cases cover line and NUL lists,
 * clashes between inputs, outputs and the report, a run stopped while its list is still open,
 * usage and list errors, and the README recipes run through bash. Each test works in its own
 * ScratchDir, and the CLI runs with that folder as its working directory, so relative names
 * resolve there.
 */
#include <gtest/gtest.h>
// convert --files-from and --report: names streamed from a list, checked against each other
// as they come, and one JSON line for every input written as it finishes.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "test_support.h"

namespace mondoray {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unopened stream yields no bytes, so a missing file reads as an empty string rather than
  // throwing.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every line of a report, parsed; a line cut short fails the test.
std::vector<json> ReportLines(const std::string& path) {
  const std::string text = Bytes(path);
  // An empty report passes here and gives no lines; text after the last newline is never parsed,
  // so this check is what reports it.
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the report ends inside a line";
  std::vector<json> lines;
  size_t start = 0;
  // Each pass parses the bytes from start up to the next newline; a malformed line makes
  // json::parse throw and ends the test.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(json::parse(text.substr(start, end - start)));
  return lines;
}

const json& LineFor(const std::vector<json>& lines, const std::string& input) {
  for (const json& line : lines)
    if (line.at("input") == input) return line;
  // The static null object lets a missing input fail the test without a dangling reference; later
  // .at() calls on it then throw, ending that test.
  static const json none;
  ADD_FAILURE() << "no report line for " << input;
  return none;
}

// mondoray-cli with the list on standard input, run in folder dir.
test::CliResult RunWithList(const std::string& dir, const std::string& list, const std::vector<std::string>& args) {
  // The list lies in the run's own folder as .list, so a name in it can only clash with the
  // outputs the test checks if it is spelled ".list".
  Write(dir + "/.list", list);
  // The folder and the program come in as positional parameters ($1 after "sh" as $0), so the
  // shell never parses them and spaces or quotes in the path are harmless; shift drops the folder
  // so "$@" is the CLI and its arguments.
  std::string command = "cd \"$1\" && shift && exec \"$@\" <.list";
  std::vector<std::string> all{"sh", "-c", command, "sh", dir, MONDORAY_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return test::RunProgram(all);
}

TEST(ConvertListTest, ConvertsEveryNameOfALineOrNulListAndReportsEachAsJson) {
  test::ScratchDir dir;
  // A second sample is copied under this name, and only the NUL case lists it.
  const std::string odd = "caf\xe9 \n1.jpg";  // Latin-1, not UTF-8, and a line break: only a NUL list holds it
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("a b.jpg"));
  fs::copy_file(test::SamplePath("coffee_600x400.png"), dir.Path("c.png"));
  fs::copy_file(test::SamplePath("jpeg_truncated_premature_end.jpg"), dir.Path("cut.jpg"));
  fs::copy_file(test::SamplePath("orient8_text_right.jpg"), dir.Path(odd));
  Write(dir.Path("c_bw.jpg"), "keep me");

  struct Case {
    const char* what;
    std::string list;
    std::vector<std::string> options;
  };
  // The line list has a blank line and no final newline, and neither becomes a report line. In the
  // NUL list the literal's bytes count 7+1+7+1+5+1 = 22, and the length 23 also takes its
  // terminating NUL, so an empty entry sits between c.png and odd. The expected line counts, 3 and
  // 4, show that empty entries give no report line.
  const std::vector<Case> cases = {
      {"lines", "a b.jpg\n\ncut.jpg\nc.png", {"--files-from", "-"}},
      {"NUL", std::string("a b.jpg\0cut.jpg\0c.png\0", 23) + odd + '\0', {"--null", "--files-from=-", "--jobs", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Outputs of the previous case are removed so the second case converts afresh. Without
    // --overwrite they would otherwise be skipped. c_bw.jpg stays on purpose, so c.png is skipped
    // in both cases.
    for (const char* out : {"a b_bw.jpg", "cut_bw.jpg", "caf\xe9 \n1_bw.jpg"}) fs::remove(dir.Path(out));
    std::vector<std::string> args{"convert", "--report", "report.jsonl"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::CliResult r = RunWithList(dir.Dir().string(), c.list, args);
    // Exit code 1 comes from cut.jpg alone, since a skipped input still leaves a done line for the
    // others.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("cut.jpg: the image data ends before the picture is complete"), std::string::npos) << r.err;

    const std::vector<json> lines = ReportLines(dir.Path("report.jsonl"));
    const bool withOdd = c.list.find(odd) != std::string::npos;
    ASSERT_EQ(lines.size(), withOdd ? 4u : 3u);
    // "ms" is a timing and differs from run to run, so the expected object copies it from the
    // actual line and compares every other field exactly.
    EXPECT_EQ(LineFor(lines, "a b.jpg"),
              json::parse(R"({"input":"a b.jpg","output":"a b_bw.jpg","status":"done","message":null,
                              "quality":75,"width":480,"height":360,"channels":1,"ms":)" +
                          LineFor(lines, "a b.jpg").at("ms").dump() + "}"));
    const json& cut = LineFor(lines, "cut.jpg");
    EXPECT_EQ(cut.at("status"), "failed");
    EXPECT_NE(cut.at("message").get<std::string>().find("cut.jpg: the image data ends"), std::string::npos);
    EXPECT_TRUE(cut.at("width").is_null());
    const json& skipped = LineFor(lines, "c.png");
    EXPECT_EQ(skipped.at("status"), "skipped");
    EXPECT_EQ(skipped.at("message"), "c_bw.jpg exists (--overwrite replaces it)");
    // The skipped input left the existing file's bytes as they were.
    EXPECT_EQ(Bytes(dir.Path("c_bw.jpg")), "keep me");
    EXPECT_TRUE(fs::exists(dir.Path("a b_bw.jpg")));
    if (withOdd) {
      // Readable with U+FFFD in its place, and exact as hex.
      const json& line = LineFor(lines, "caf\xEF\xBF\xBD \n1.jpg");
      EXPECT_EQ(line.at("status"), "done");
      EXPECT_EQ(line.at("input_hex"), "636166e9200a312e6a7067");
      EXPECT_EQ(line.at("output_hex"), "636166e9200a315f62772e6a7067");
      EXPECT_TRUE(line.at("quality").is_number());
      EXPECT_TRUE(fs::exists(dir.Path("caf\xe9 \n1_bw.jpg")));
    }
  }
}

// Each entry of the list below tests one rule for a file that is both read and written, or written
// twice. The entries are processed in list order, so an entry's fate depends on the entries before
// it.
TEST(ConvertListTest, AFileIsNeverBothReadAndWrittenNorWrittenTwice) {
  test::ScratchDir dir;
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("a.jpg"));
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("b.jpg"));
  // b_bw.jpg holds a PNG under an output-style name. It is listed before b.jpg, so it counts as an
  // input, and b.jpg's output may not replace it even with --overwrite.
  fs::copy_file(test::SamplePath("coffee_600x400.png"), dir.Path("b_bw.jpg"));  // an original that looks like an output
  fs::copy_file(test::SamplePath("coffee_600x400.png"), dir.Path("c.png"));
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("h.jpg"));
  const std::string original = Bytes(dir.Path("b_bw.jpg"));
  const test::CliResult r = RunWithList(dir.Dir().string(),
                                        "a.jpg\n"
                                        "a_bw.jpg\n"      // a.jpg's output: not read back as a source
                                        "b_bw.jpg\n"      // converted to b_bw_bw.jpg ...
                                        "b.jpg\n"         // ... so b.jpg may not replace it
                                        "c.png\n"
                                        "./c.png\n"       // the same file again: its output is taken
                                        "report.jsonl\n"  // the run's own report
                                        "b_bw_bw.jpg\n",
                                        {"convert", "--overwrite", "--files-from", "-", "--report", "report.jsonl"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // Despite --overwrite, the input b_bw.jpg keeps its bytes, because b.jpg's conversion was
  // refused.
  EXPECT_EQ(Bytes(dir.Path("b_bw.jpg")), original);
  const std::vector<json> lines = ReportLines(dir.Path("report.jsonl"));
  // One line for each of the eight entries, failures included; duplicates and the report itself
  // still get a line.
  ASSERT_EQ(lines.size(), 8u) << r.err;
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a.jpg", "done"},
      {"a_bw.jpg", "a_bw.jpg: an earlier file is saved as it; it is not read as a source"},
      {"b_bw.jpg", "done"},
      {"b.jpg", "b.jpg: its output b_bw.jpg is an input of this run; it is not replaced"},
      {"c.png", "done"},
      {"./c.png", "./c.png: an earlier file is saved as ./c_bw.jpg already"},
      {"report.jsonl", "report.jsonl is the report of this run; it is not read"},
      {"b_bw_bw.jpg", "b_bw_bw.jpg: an earlier file is saved as it; it is not read as a source"},
  };
  for (const auto& [input, outcome] : expected) {
    const json& line = LineFor(lines, input);
    if (outcome == "done") {
      EXPECT_EQ(line.at("status"), "done") << input << ": " << line.dump();
    } else {
      EXPECT_EQ(line.at("status"), "failed") << input;
      EXPECT_EQ(line.at("message"), outcome);
      // Each refusal message is also printed on standard error, word for word as in the report.
      EXPECT_NE(r.err.find(outcome), std::string::npos) << r.err;
    }
  }
  // a_bw.jpg was refused as a source, so nothing was converted from it.
  EXPECT_FALSE(fs::exists(dir.Path("a_bw_bw.jpg")));
  // Three done (a.jpg, b_bw.jpg, c.png) out of eight entries, and the five refusals count as
  // failures.
  EXPECT_NE(r.err.find("converted 3 of 8 files, 0 skipped, 5 failed"), std::string::npos) << r.err;

  // An output that is a hard link of an earlier input is that input.
  fs::create_hard_link(dir.Path("c.png"), dir.Path("h_bw.jpg"));
  const std::string c = Bytes(dir.Path("c.png"));
  const test::CliResult h = RunWithList(dir.Dir().string(), "c.png\nh.jpg\n",
                                        {"convert", "--overwrite", "--quiet", "--files-from", "-"});
  EXPECT_EQ(h.exitCode, 1);
  EXPECT_NE(h.err.find("h.jpg: its output h_bw.jpg is an input of this run"), std::string::npos) << h.err;
  // h_bw.jpg, and so c.png through the link, still holds c.png's original bytes.
  EXPECT_EQ(Bytes(dir.Path("h_bw.jpg")), c);
}

// Each report line must be written as soon as its input finishes, not when the run ends. The list
// is kept open through a pipe, so the run is still waiting when the report is read.
TEST(ConvertListTest, AStoppedRunLeavesEveryFinishedLineWhole) {
  test::ScratchDir dir;
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("a.jpg"));
  const std::string report = dir.Path("report.jsonl");
  // The pipe's write end stays with the test, so the child sees no end of list until the test
  // closes it.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reads the list from the pipe; both original descriptors are closed so the only
    // reader is standard input.
    dup2(pipeFds[0], STDIN_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    execl(MONDORAY_CLI_PATH, MONDORAY_CLI_PATH, "convert", "--quiet", "--jobs", "1", "--files-from", "-", "--report",
          report.c_str(), static_cast<char*>(nullptr));
    // If exec fails, the child leaves at once with 127 instead of going on to run the rest of the
    // test.
    _exit(127);
  }
  // The parent drops its read end, so the only reader left is the child.
  close(pipeFds[0]);
  // An absolute name, since this run is started in the test's own working directory and not in the
  // scratch folder.
  const std::string names = dir.Path("a.jpg") + "\n";
  ASSERT_EQ(write(pipeFds[1], names.data(), names.size()), static_cast<ssize_t>(names.size()));
  // The list is still open, so the run is waiting for more names: the line must be there already.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls every 20 ms for up to 60 seconds until one newline-terminated line appears.
  while (Bytes(report).find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  int status = 0;
  // WNOHANG returns 0 while the child is still running, so this confirms the run really is blocked
  // on the open list.
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the run ended before its list did";
  // SIGTERM stops the run mid-list; waitpid then reaps it before the report is read.
  kill(child, SIGTERM);
  waitpid(child, &status, 0);
  // The write end is closed only after the child is gone, so the run never saw the list end.
  close(pipeFds[1]);
  const std::vector<json> lines = ReportLines(report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].at("status"), "done");
  // The output is reported as an absolute path because the input was named that way.
  EXPECT_EQ(lines[0].at("output"), dir.Path("a_bw.jpg"));
}

TEST(ConvertListTest, ListProblemsAreNamed) {
  test::ScratchDir dir;
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("a.jpg"));
  const std::string list = dir.Path("list");
  Write(list, "a.jpg\n");
  const std::string a = dir.Path("a.jpg");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each of these is refused with exit code 2 before any conversion, which the checks after the
  // loop confirm. The cases cover clashing options, a list or report that cannot be opened, a
  // folder given as the list, and the report coinciding with the list, an input or an output.
  const std::vector<Case> usage = {
      {{"convert", "--files-from", list, a}, "FILE arguments and --files-from exclude each other"},
      {{"convert", "--null", a}, "--null tells how the names of --files-from end"},
      {{"convert", "--files-from", list, "-o", dir.Path("x.jpg")}, "-o names the output of a single FILE"},
      {{"convert", "--files-from", dir.Path("missing")}, "--files-from " + dir.Path("missing") + ": No such file"},
      {{"convert", "--files-from", dir.Path("")}, "is a folder, not a list of names"},
      {{"convert", "--files-from", list, "--report", list}, "is the list of --files-from"},
      {{"convert", "--report", a, a}, "the report " + a + " is the input " + a},
      {{"convert", "--report", dir.Path("a_bw.jpg"), a}, "the output " + dir.Path("a_bw.jpg") + " of " + a + " is the report"},
      {{"convert", "--report", dir.Path("no/r.jsonl"), a}, "--report " + dir.Path("no/r.jsonl") + ": No such file"},
  };
  for (const Case& c : usage) {
    const test::CliResult r = test::RunCliProgram(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Neither the list, refused as a report, nor the input was written to.
  EXPECT_EQ(Bytes(list), "a.jpg\n");
  EXPECT_FALSE(fs::exists(dir.Path("a_bw.jpg")));

  // A list that holds NULs without --null, or a "name" longer than any path, stops the run.
  const std::vector<std::pair<std::string, std::string>> broken = {
      {std::string("a.jpg\0b.jpg\0", 12), "the list standard input: entry 1 holds a NUL byte; NUL-separated lists need --null"},
      {"a.jpg\n" + std::string(5000, 'x'), "the list standard input: entry 2 is longer than a path can be"},
  };
  for (const auto& [bytes, message] : broken) {
    const test::CliResult r = RunWithList(dir.Dir().string(), bytes, {"convert", "--quiet", "--files-from", "-"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }

  // A report that cannot be written stops the run: the rest would go unrecorded.
  const test::CliResult full = RunWithList(dir.Dir().string(), "a.jpg\na.jpg\na.jpg\n",
                                           {"convert", "--overwrite", "--jobs", "1", "--files-from", "-", "--report", "/dev/full"});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_NE(full.err.find("writing the report /dev/full failed: No space left on device; the run stopped"),
            std::string::npos)
      << full.err;
  EXPECT_NE(full.err.find("converted 1 of 1 files"), std::string::npos) << full.err;
}

// The first two ```sh blocks of the README's "Many files, many machines", a folder's recipe and
// find's, with /archive and /converted made relative to the folder they run in. (The recipes
// for several machines after them are run by tests/cluster.)
std::vector<std::string> ReadmeRecipes() {
  const std::string readme = Bytes(std::string(MONDORAY_SOURCE_DIR) + "/README.md");
  const size_t start = readme.find("## Many files, many machines");
  // The section runs from its heading to the next "## " heading, or to the end of the README if
  // none follows. If the heading is absent, substr throws std::out_of_range.
  const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
  std::vector<std::string> blocks;
  // [^`]* keeps a match inside one block, and the capture is the block body without its fences.
  // Only the first two blocks are taken.
  const std::regex block("```sh\n([^`]*)```");
  for (std::sregex_iterator it(section.begin(), section.end(), block), end; it != end && blocks.size() < 2; ++it)
    blocks.push_back(std::regex_replace((*it)[1].str(), std::regex(" /(archive|converted)"), " $1"));
  return blocks;
}

test::CliResult RunRecipe(const std::string& dir, const std::string& script) {
  const std::string bin = fs::path(MONDORAY_CLI_PATH).parent_path().string();
  // The folder and the binary's folder are passed as $0 and $1 and never parsed by bash. The
  // binary's folder is put first on PATH so that mondoray-cli in the recipe is the one under test.
  return test::RunProgram({"bash", "-c", "cd \"$0\" && PATH=\"$1:$PATH\" && " + script, dir, bin});
}

// Returns the inputs of the lines with this status as a set, so order and duplicates do not
// matter.
std::set<std::string> Inputs(const std::vector<json>& lines, const std::string& status) {
  std::set<std::string> inputs;
  for (const json& line : lines)
    if (line.at("status") == status) inputs.insert(line.at("input"));
  return inputs;
}

TEST(ConvertListTest, TheReadmeRecipesConvertAnArchiveByFolderAndByFind) {
  test::ScratchDir dir;
  const std::vector<std::string> recipes = ReadmeRecipes();
  ASSERT_EQ(recipes.size(), 2u);
  fs::create_directories(dir.Path("archive/2019/line\nbreak"));
  // The inputs that must convert include a space, a newline in a folder name, an upper-case
  // extension and a TIFF; cut.jpg must fail, and old_bw.jpg must be left out.
  const std::set<std::string> good = {"archive/a b.jpg", "archive/2019/c.png", "archive/2019/line\nbreak/d.JPG",
                                      "archive/2019/e.tif"};
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("archive/a b.jpg"));
  fs::copy_file(test::SamplePath("coffee_600x400.png"), dir.Path("archive/2019/c.png"));
  fs::copy_file(test::SamplePath("orient8_text_right.jpg"), dir.Path("archive/2019/line\nbreak/d.JPG"));
  fs::copy_file(test::SamplePath("tiff16_gray_video001_150x103.tiff"), dir.Path("archive/2019/e.tif"));
  fs::copy_file(test::SamplePath("jpeg_truncated_premature_end.jpg"), dir.Path("archive/cut.jpg"));
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("archive/old_bw.jpg"));  // an earlier output

  // The folder: its subfolders kept below the output folder; run again, what is done is skipped
  // and the damaged file tried once more.
  fs::create_directory(dir.Path("converted"));
  // The folder recipe writes report.jsonl for its first pass and again.jsonl for its second.
  const test::CliResult folder = RunRecipe(dir.Dir().string(), recipes[0]);
  EXPECT_EQ(folder.exitCode, 1) << folder.err;
  const std::vector<json> first = ReportLines(dir.Path("report.jsonl"));
  EXPECT_EQ(Inputs(first, "done"), good);
  EXPECT_EQ(Inputs(first, "failed"), std::set<std::string>{"archive/cut.jpg"});
  // One line more than the good inputs, namely cut.jpg, so old_bw.jpg got no line at all.
  EXPECT_EQ(first.size(), good.size() + 1);
  const std::vector<json> rerun = ReportLines(dir.Path("again.jsonl"));
  // On the second pass every finished input is skipped, and cut.jpg fails again.
  EXPECT_EQ(Inputs(rerun, "skipped"), good);
  EXPECT_EQ(Inputs(rerun, "failed"), std::set<std::string>{"archive/cut.jpg"});
  // The folder recipe keeps each input's subfolder below converted.
  for (const char* output : {"a b_bw.jpg", "2019/c_bw.jpg", "2019/line\nbreak/d_bw.jpg", "2019/e_bw.jpg"})
    EXPECT_TRUE(fs::exists(dir.Path("converted/") + output)) << output;

  // find: everything but the damaged file into one folder, then that one once more from the report.
  fs::remove_all(dir.Path("converted"));
  fs::create_directory(dir.Path("converted"));
  const test::CliResult found = RunRecipe(dir.Dir().string(), recipes[1]);
  EXPECT_EQ(found.exitCode, 1) << found.err;
  const std::vector<json> report = ReportLines(dir.Path("report.jsonl"));
  EXPECT_EQ(Inputs(report, "done"), good);
  EXPECT_EQ(Inputs(report, "failed"), std::set<std::string>{"archive/cut.jpg"});
  EXPECT_EQ(report.size(), good.size() + 1);
  const std::vector<json> again = ReportLines(dir.Path("again.jsonl"));
  // The second pass of the find recipe lists only the failed input, taken from the first report.
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].at("input"), "archive/cut.jpg");
  // The find recipe puts every output directly into converted, with no subfolders.
  EXPECT_TRUE(fs::exists(dir.Path("converted/d_bw.jpg")));
}

}  // namespace
}  // namespace mondoray
