/*
 * Tests how convert turns folder arguments into input lists and how --shard divides them, mostly
 * through the built program run inside a scratch folder by RunIn, so paths in messages and reports
 * read as typed. MakeAlbum builds the same tree for each case, with a hidden file, an earlier
 * output, a non-picture, a looping link, a link upward and a PNG named .jpg. Tree snapshots the
 * folder before and after a run so a case can name exactly what was created, and ReportLines reads
 * the JSON-lines report. Share drives cli::FilePlanner directly to check the division without
 * converting anything.
 */
#include <gtest/gtest.h>
// convert FOLDER and --shard: a folder stands for the photos in it, and K/N takes one share of the
// inputs whatever order they come in.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>

#include "cli/convert_options.h"
#include "cli/convert_plan.h"
#include "test_support.h"

namespace mondoray {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every file, folder and link below root, as paths relative to it.
std::set<std::string> Tree(const fs::path& root, const fs::path& folder = {}) {
  std::set<std::string> paths;
  for (const auto& entry : fs::directory_iterator(root / folder)) {
    const fs::path path = folder / entry.path().filename();
    paths.insert(path.string());
    // symlink_status keeps links from being followed, so album/self and sub/up are listed but not
    // entered; following sub/up would walk the tree again without end.
    if (fs::is_directory(entry.symlink_status())) paths.merge(Tree(root, path));
  }
  return paths;
}

// Parses one JSON value per line of a JSON-lines report, in file order; a blank or malformed line
// throws.
std::vector<json> ReportLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// mondoray-cli run in folder dir.
test::CliResult RunIn(const fs::path& dir, const std::vector<std::string>& args) {
  // The shell's $0 is "sh" and $1 the folder; shift removes it so "$@" is the program and its
  // arguments, and exec makes the shell's exit code the program's.
  std::vector<std::string> all{"sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh", dir.string(), MONDORAY_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return test::RunProgram(all);
}

// album/ holds two photos, an earlier output, a text file, a hidden photo, a link that loops and a
// link to the folder above; album/sub/ a photo of the same name as one above and a subfolder
// with one more.
void MakeAlbum(const fs::path& root) {
  const fs::path album = root / "album";
  fs::create_directories(album / "sub" / "deeper");
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), album / "a.jpg");
  fs::copy_file(test::SamplePath("png8_gray_basn0g08_32x32.png"), album / "b.png");
  // This PNG already carries the _bw name of an earlier output; the cases expect it neither
  // converted nor mentioned.
  fs::copy_file(test::SamplePath("png_palette_basn3p08_32x32.png"), album / "old_bw.png");
  // A leading dot hides the file; no case may convert or name it.
  fs::copy_file(test::SamplePath("bmp32_topdown_rose_16x12.bmp"), album / ".hidden.bmp");
  std::ofstream(album / "notes.txt") << "film: 400 ASA\n";
  // A link to its own name, so resolving it loops; the flat case expects that error text in the
  // skip message.
  fs::create_symlink("self", album / "self");
  fs::copy_file(test::SamplePath("png_palette_basn3p08_32x32.png"), album / "sub" / "a.jpg");  // a PNG by its content
  // Points back at album; the recursive case expects it reported and not followed.
  fs::create_directory_symlink("..", album / "sub" / "up");
  fs::copy_file(test::SamplePath("bmp32_topdown_rose_16x12.bmp"), album / "sub" / "deeper" / "c.bmp");
}

TEST(ConvertFolderTest, AFolderStandsForThePhotosInIt) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int exitCode;
    std::set<std::string> made;         // the new files and folders
    std::vector<std::string> messages;  // on standard error
    std::vector<std::string> absent;    // not on standard error
    std::vector<std::pair<std::string, std::string>> report = {};  // input and status, in order (one job)
  };
  // In the flat case 4 files count (a, b, notes.txt, self); the hidden file and old_bw are not
  // counted, and sub is only named. Recursion adds sub/a.jpg and sub/deeper/c.bmp for 6 in all,
  // and with one job the report lists them in the order shown.
  const std::vector<Case> cases = {
      {"flat",
       {"convert", "--jobs", "1", "album"},
       0,
       {"album/a_bw.jpg", "album/b_bw.jpg"},
       {"skipped album/notes.txt: not a picture this program reads",
        "skipped album/self: a symbolic link whose target cannot be reached (Too many levels of symbolic links)",
        "converted 2 of 4 files, 2 skipped, 0 failed",
        "skipped the folder album/sub: a subfolder (--recursive converts its photos too)"},
       {"hidden", "old_bw", "album/sub/"}},
      {"recursive, a link to the folder above not followed",
       {"convert", "-r", "--jobs", "1", "--report", "report.jsonl", "album/"},
       0,
       {"album/a_bw.jpg", "album/b_bw.jpg", "album/sub/a_bw.jpg", "album/sub/deeper/c_bw.jpg", "report.jsonl"},
       {"converted 4 of 6 files, 2 skipped, 0 failed",
        "skipped the folder album/sub/up: a symbolic link to a folder, which is not followed"},
       {"hidden", "old_bw"},
       {{"album/a.jpg", "done"},
        {"album/b.png", "done"},
        {"album/notes.txt", "skipped"},
        {"album/self", "skipped"},
        {"album/sub/a.jpg", "done"},
        {"album/sub/deeper/c.bmp", "done"}}},
      {"--out-dir keeps the subfolders",
       {"convert", "--recursive", "--out-dir", "out", "album", "--quiet"},
       0,
       {"out/a_bw.jpg", "out/b_bw.jpg", "out/sub", "out/sub/a_bw.jpg", "out/sub/deeper", "out/sub/deeper/c_bw.jpg"},
       {},
       {"skipped"}},
      {"folders and files in one list; a file of a folder given again is refused",
       {"convert", "--format", "png", "album/sub/deeper/c.bmp", "album/sub", "-r"},
       1,
       {"album/sub/deeper/c_bw.png", "album/sub/a_bw.png"},
       {"album/sub/deeper/c.bmp: an earlier file is saved as album/sub/deeper/c_bw.png already",
        "converted 2 of 3 files, 0 skipped, 1 failed"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    MakeAlbum(dir.Dir());
    // out exists before the snapshot, so only what a run puts inside it counts as made.
    fs::create_directory(dir.Path("out"));
    const std::set<std::string> before = Tree(dir.Dir());
    const test::CliResult r = RunIn(dir.Dir(), c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    std::set<std::string> made;
    // The set difference is exactly what the run created, folders under out included.
    for (const std::string& path : Tree(dir.Dir()))
      if (!before.contains(path)) made.insert(path);
    EXPECT_EQ(made, c.made) << r.err;
    for (const std::string& message : c.messages) EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    for (const std::string& text : c.absent) EXPECT_EQ(r.err.find(text), std::string::npos) << text << " in " << r.err;
    // Only cases that give --report check it, and every skipped line must have a null output.
    if (!c.report.empty()) {
      std::vector<std::pair<std::string, std::string>> report;
      for (const json& line : ReportLines(dir.Path("report.jsonl"))) {
        report.emplace_back(line.at("input"), line.at("status"));
        if (line.at("status") == "skipped") {
          EXPECT_TRUE(line.at("output").is_null()) << line.dump();
        }
      }
      EXPECT_EQ(report, c.report);
    }
  }
}

TEST(ConvertFolderTest, AnUnreadableSubfolderIsNamedAndTheRestConverted) {
  test::ScratchDir dir;
  fs::create_directories(dir.Path("album/locked"));
  fs::copy_file(test::SamplePath("png8_gray_basn0g08_32x32.png"), dir.Path("album/a.png"));
  fs::copy_file(test::SamplePath("png8_gray_basn0g08_32x32.png"), dir.Path("album/locked/b.png"));
  fs::copy_file(test::SamplePath("png8_gray_basn0g08_32x32.png"), dir.Path("album/z.png"));
  // With no permissions the folder cannot be listed, so its b.png is never seen.
  fs::permissions(dir.Path("album/locked"), fs::perms::none);
  // Root reads any folder: the run drops the capabilities that let it.
  std::vector<std::string> args;
  if (geteuid() == 0) args = {"setpriv", "--bounding-set=-dac_override,-dac_read_search"};
  args.insert(args.end(), {MONDORAY_CLI_PATH, "convert", "-r", dir.Path("album")});
  const test::CliResult r = test::RunProgram(args);
  // Permissions go back right after the run, before any check, so the scratch folder can be
  // removed afterwards.
  fs::permissions(dir.Path("album/locked"), fs::perms::owner_all);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find(dir.Path("album/locked") + ": the folder cannot be read: Permission denied"), std::string::npos)
      << r.err;
  // The unreadable folder counts as one failed entry: a.png and z.png converted out of 3.
  EXPECT_NE(r.err.find("converted 2 of 3 files, 0 skipped, 1 failed"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir.Path("album/a_bw.jpg")));
  EXPECT_TRUE(fs::exists(dir.Path("album/z_bw.jpg")));
  EXPECT_FALSE(fs::exists(dir.Path("album/locked/b_bw.jpg")));
}

// The inputs a run with --shard K/N takes from names, in the order it hands them out.
std::vector<std::string> Share(std::vector<std::string> names, uint32_t index, uint32_t count) {
  cli::ConvertOptions o;
  o.files = std::move(names);
  o.shard = cli::Shard{index, count};
  // Only the planner runs, with no conversion; Next yields each planned file until it returns
  // nothing.
  cli::FilePlanner planner(o, std::nullopt, std::nullopt);
  std::vector<std::string> taken;
  while (const std::optional<cli::PlannedFile> entry = planner.Next()) taken.push_back(entry->input);
  return taken;
}

TEST(ConvertShardTest, TheSharesOfAListCoverItOnceInEitherOrder) {
  std::vector<std::string> names;
  // 60 distinct names spread over 7 subfolders (i % 7), so shares are checked across folders.
  for (int i = 0; i < 60; ++i) names.push_back("archive/" + std::to_string(i % 7) + "/IMG_" + std::to_string(1000 + i) + ".jpg");
  names.insert(names.end(), {"archive/IMG_1.CR2", "archive/IMG_1.JPG"});  // both saved as IMG_1_bw.jpg
  // The same names backwards, to show a share does not depend on position in the list.
  const std::vector<std::string> reversed(names.rbegin(), names.rend());
  for (const uint32_t n : {1u, 2u, 3u, 4u, 7u}) {
    SCOPED_TRACE(std::to_string(n) + " shares");
    std::multiset<std::string> all;
    for (uint32_t k = 0; k < n; ++k) {
      const std::vector<std::string> share = Share(names, k, n);
      // With 62 names, even 7 shares each get at least one.
      EXPECT_FALSE(share.empty()) << k;
      // The same files from the list read the other way round, in its order.
      EXPECT_EQ(Share(reversed, k, n), std::vector<std::string>(share.rbegin(), share.rend())) << k;
      all.insert(share.begin(), share.end());
      const bool raw = std::find(share.begin(), share.end(), "archive/IMG_1.CR2") != share.end();
      // Both IMG_1 inputs have the same output name, so they must land in the same share, where
      // the second can be refused.
      EXPECT_EQ(raw, std::find(share.begin(), share.end(), "archive/IMG_1.JPG") != share.end()) << k;
    }
    // The shares together hold every name exactly once.
    EXPECT_EQ(all, std::multiset<std::string>(names.begin(), names.end()));
  }
}

TEST(ConvertShardTest, EachShareOfAFolderIsConvertedAndReportedOnce) {
  test::ScratchDir dir;
  MakeAlbum(dir.Dir());
  std::set<std::string> done;
  size_t lines = 0;
  for (const char* shard : {"0/2", "1/2"}) {
    // shard[0] is the K digit, so the two runs write report0.jsonl and report1.jsonl.
    const std::string report = dir.Path(std::string("report") + shard[0] + ".jsonl");
    const test::CliResult r = RunIn(dir.Dir(), {"convert", "-r", "--quiet", "--shard", shard, "--report", report, "album"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const json& line : ReportLines(report)) {
      EXPECT_EQ(line.at("shard"), shard);
      if (line.at("status") == "done") {
        // insert's second is false for a name already done, so an input converted by both shares
        // fails here.
        EXPECT_TRUE(done.insert(line.at("input")).second) << line.dump();
      }
      ++lines;
    }
  }
  EXPECT_EQ(done, (std::set<std::string>{"album/a.jpg", "album/b.png", "album/sub/a.jpg", "album/sub/deeper/c.bmp"}));
  // 6 lines: the 4 done plus notes.txt and self skipped, so each skip is reported by one share
  // only.
  EXPECT_EQ(lines, 6u);

  // Malformed or out-of-range values exit 2 with a message naming the value; K runs from 0 to N-1.
  for (const auto& [value, message] : std::vector<std::pair<std::string, std::string>>{
           {"2/2", "--shard 2/2: K must be below N (the shares are 0 to 1)"},
           {"0/0", "--shard 0/0: N, the number of shares, must be at least 1"},
           {"1", "--shard is \"1\", expected K/N"},
           {"-1/4", "--shard is \"-1/4\", expected K/N"},
           {"a/4", "--shard is \"a/4\", expected K/N"},
           {"1/2/3", "--shard is \"1/2/3\", expected K/N"},
       }) {
    const test::CliResult r = RunIn(dir.Dir(), {"convert", "--shard", value, "album"});
    EXPECT_EQ(r.exitCode, 2) << value;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace mondoray
