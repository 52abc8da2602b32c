/*
 * Tests of the info command on sample photos. The text output is one block of "key: value" lines
 * per file, with a blank line between blocks. --json gives an array for several files, or a single
 * object for one. A file that cannot be read is reported on standard error, or as an error object
 * in JSON, and the others are still reported with exit code 1. TextAsJson turns a text block into
 * the object --json should give, so the two outputs are checked against each other. Names that are
 * not UTF-8 keep their raw bytes in a file_hex field.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "test_support.h"

namespace mondoray {
namespace {

TEST(InfoCommandTest, ReportsEachFileAndGoesOnAfterAFailure) {
  const std::string camera = test::SamplePath("canon_s40_480x360.jpg");
  const std::string gray = test::SamplePath("jpeg_gray_snake_600x450.jpg");
  const std::string png = test::SamplePath("png16_gray_basn0g16_32x32.png");
  const std::string cut = test::SamplePath("jpeg_truncated_premature_end.jpg");
  const test::CliResult r = test::RunCliProgram({"info", camera, cut, gray, png});
  // Exit code 1 for the truncated file, yet the three others are printed in argument order.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out,
            "file: " + camera + "\nformat: JPEG\nwidth: 480\nheight: 360\npixel_format: rgb24\n"
            "jpeg_quality: 75\nexif: yes\nthumbnail: 160x120\n\n"
            "file: " + gray + "\nformat: JPEG\nwidth: 600\nheight: 450\npixel_format: grey8\n"
            "jpeg_quality: 92\nexif: no\nthumbnail: none\n\n"
            "file: " + png + "\nformat: PNG\nwidth: 32\nheight: 32\npixel_format: grey16\n"
            "exif: no\nthumbnail: none\n");
  EXPECT_NE(r.err.find(cut), std::string::npos) << r.err;
}

// The text blocks as JSON values, to hold them against --json: every key of the text is in the
// JSON with the same value.
nlohmann::json TextAsJson(const std::string& block) {
  nlohmann::json object;
  std::istringstream lines(block);
  for (std::string line; std::getline(lines, line);) {
    // Splits each line at the first ": ", so a value may itself contain ": ".
    const size_t colon = line.find(": ");
    const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
    if (key == "width" || key == "height") {
      object[key] = std::stoi(value);
    } else if (key == "jpeg_quality") {
      // "none" becomes JSON null, and any other value becomes an integer.
      object[key] = value == "none" ? nlohmann::json() : nlohmann::json(std::stoi(value));
    } else if (key == "exif") {
      object[key] = value == "yes";
    } else if (key == "thumbnail") {
      const size_t x = value.find('x');
      // A thumbnail like "160x120" becomes {"width":160,"height":120}; "none" becomes null.
      object[key] = value == "none" ? nlohmann::json()
                                    : nlohmann::json{{"width", std::stoi(value.substr(0, x))},
                                                     {"height", std::stoi(value.substr(x + 1))}};
    } else {
      // Every other key, such as file, format and pixel_format, stays a string.
      object[key] = value;
    }
  }
  return object;
}

TEST(InfoCommandTest, JsonStatesTheFactsOfTheText) {
  const std::vector<std::string> files = {
      test::SamplePath("canon_s40_480x360.jpg"), test::SamplePath("jpeg_truncated_premature_end.jpg"),
      test::SamplePath("jpeg_gray_snake_600x450.jpg"), test::SamplePath("png_rgba_riaphotographs_500x500.png")};
  std::vector<std::string> args{"info", "--json"};
  args.insert(args.end(), files.begin(), files.end());
  const test::CliResult j = test::RunCliProgram(args);
  EXPECT_EQ(j.exitCode, 1);
  const nlohmann::json all = nlohmann::json::parse(j.out);
  ASSERT_TRUE(all.is_array());
  ASSERT_EQ(all.size(), files.size());
  // A file that fails keeps its place in the array, as an object with only file and error.
  EXPECT_EQ(all[1], (nlohmann::json{{"file", files[1]},
                                     {"error", files[1] + ": the image data ends before the picture is complete "
                                                          "(Premature end of JPEG file)"}}));
  // Each readable file's JSON object must equal its text block parsed by TextAsJson, key for key.
  for (size_t i : {0, 2, 3}) {
    const test::CliResult t = test::RunCliProgram({"info", files[i]});
    ASSERT_EQ(t.exitCode, 0) << t.err;
    EXPECT_EQ(all[i], TextAsJson(t.out)) << files[i];
  }
  // One file: one object, not an array.
  const test::CliResult one = test::RunCliProgram({"info", "--json", files[0]});
  EXPECT_EQ(nlohmann::json::parse(one.out), all[0]);
}

TEST(InfoCommandTest, JsonKeepsANameThatIsNotUtf8) {
  test::ScratchDir dir;
  const std::string good = dir.Path("\xff\xfe.png"), bad = dir.Path("caf\xe9.jpg");
  std::filesystem::copy_file(test::SamplePath("png16_gray_basn0g16_32x32.png"), good);
  // The second name is never created, so it fails to open.
  const test::CliResult r = test::RunCliProgram({"info", "--json", good, bad});
  EXPECT_EQ(r.exitCode, 1);
  const nlohmann::json all = nlohmann::json::parse(r.out);  // throws on invalid UTF-8
  const std::string folder = dir.Dir().string() + "/";
  std::string folderHex;
  // Each byte of the folder path becomes two lower-case hex digits, high nibble first. file_hex
  // covers the whole path, folder included.
  for (const unsigned char c : folder) folderHex += "0123456789abcdef"[c >> 4], folderHex += "0123456789abcdef"[c & 15];
  // Each byte of the name that is not valid UTF-8 shows as U+FFFD in "file"; its bytes appear only
  // in file_hex.
  EXPECT_EQ(all[0].at("file"), folder + "\uFFFD\uFFFD.png");
  EXPECT_EQ(all[0].at("file_hex"), folderHex + "fffe2e706e67");
  EXPECT_EQ(all[0].at("width"), 32);
  EXPECT_EQ(all[1].at("file"), folder + "caf\uFFFD.jpg");
  EXPECT_EQ(all[1].at("file_hex"), folderHex + "636166e92e6a7067");
  // rfind at position 0 is a prefix check: the error begins with the readable name.
  EXPECT_EQ(all[1].at("error").get<std::string>().rfind(folder + "caf\uFFFD.jpg: cannot open the file", 0), 0u)
      << all[1].at("error");
}

TEST(InfoCommandTest, Usage) {
  // Exit code 2 for no file, for --json with no file, and for a misspelled option.
  EXPECT_EQ(test::RunCliProgram({"info"}).exitCode, 2);
  EXPECT_EQ(test::RunCliProgram({"info", "--json"}).exitCode, 2);
  EXPECT_EQ(test::RunCliProgram({"info", "--jsn", test::SamplePath("canon_s40_480x360.jpg")}).exitCode, 2);
}

}  // namespace
}  // namespace mondoray
