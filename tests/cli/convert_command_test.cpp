/*
 * Runs the built program's convert command end to end through test::RunCliProgram and judges it
 * only by what it leaves: exit code, standard-error text, the JSON report and the files in a
 * test::ScratchDir. Bytes and IsGrey read an output back, raw or decoded. Each test starts from
 * copied samples, so default outputs land beside the copies and not beside the shared samples.
 * Exit 0 means every file was converted or skipped, 1 means some input failed while the rest went
 * on, and 2 means the run was refused before any file was written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/bitmap.h"
#include "imagefiles/image_io.h"
#include "imagefiles/jpeg_quality.h"
#include "test_support.h"

namespace mondoray {
namespace {

namespace fs = std::filesystem;
using test::RunCliProgram;

// Returns the file's whole contents with no newline translation; a file that cannot be opened
// yields an empty string, so comparing two reads only means something when the file exists.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Decodes the picture and widens it to 24-bit RGB so a one-channel and a three-channel file go
// through the same loop. Then reports whether every pixel's channels lie within one level of each
// other: (120, 121, 120) passes, (120, 122, 121) fails because red and green differ by 2.
bool IsGrey(const std::string& path) {
  Bitmap image;
  FileInfo params;
  LoadFromFileAuto(path, image, params);
  image.SetPixelFormat(PixelFormat::Rgb24);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Rgb p = image.RGBRow(y)[x];
      // JPEG's colour conversion may part the channels of a grey pixel by a level.
      if (std::abs(p.r - p.g) > 1 || std::abs(p.g - p.b) > 1) return false;
    }
  return true;
}

TEST(ConvertCommandTest, WritesGreyPhotosBesideTheSourcesAtTheirQualityWithTheirExif) {
  test::ScratchDir dir;
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("canon.jpg"));
  fs::copy_file(test::SamplePath("coffee_600x400.png"), dir.Path("coffee.png"));
  const test::CliResult r = RunCliProgram({"convert", dir.Path("canon.jpg"), dir.Path("coffee.png")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("converted 2 of 2 files, 0 skipped, 0 failed"), std::string::npos) << r.err;

  const std::string canon = dir.Path("canon_bw.jpg"), coffee = dir.Path("coffee_bw.jpg");
  // The JPEG output keeps the quality estimated from the JPEG source, 75 here, while the PNG
  // source has no quality to keep and gets 80.
  EXPECT_EQ(EstimateJpegFileQuality(canon), 75);
  EXPECT_EQ(EstimateJpegFileQuality(coffee), 80);  // a source that is not a JPEG
  Bitmap image;
  FileInfo params;
  LoadFromFileAuto(canon, image, params);
  // The JPEG source's EXIF block is carried to its output, and the width shows the picture was not
  // resized.
  EXPECT_TRUE(params.hasExif);
  EXPECT_EQ(image.Width(), 480);
  EXPECT_TRUE(IsGrey(canon));
  EXPECT_TRUE(IsGrey(coffee));

  // Parallel jobs give the same files as one job at a time.
  const test::CliResult again =
      RunCliProgram({"convert", "--overwrite", "--jobs", "2", dir.Path("canon.jpg"), dir.Path("coffee.png")});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // Saved after the --jobs 2 run; the single-job run over canon alone must rewrite it byte for
  // byte, so neither the thread count nor the other files in a run change an output.
  const std::string first = Bytes(canon);
  ASSERT_EQ(RunCliProgram({"convert", "--overwrite", "--jobs", "1", "--quiet", dir.Path("canon.jpg")}).exitCode, 0);
  EXPECT_EQ(Bytes(canon), first);
}

TEST(ConvertCommandTest, SkipsExistingOutputsAndGoesOnAfterAFailure) {
  test::ScratchDir dir;
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("a.jpg"));
  fs::copy_file(test::SamplePath("jpeg_truncated_premature_end.jpg"), dir.Path("cut.jpg"));
  fs::copy_file(test::SamplePath("coffee_600x400.png"), dir.Path("c.png"));
  { std::ofstream(dir.Path("a_bw.jpg")) << "keep me"; }
  const test::CliResult r = RunCliProgram({"convert", dir.Path("a.jpg"), dir.Path("cut.jpg"), dir.Path("c.png")});
  // Exit 1 because cut.jpg failed, yet c.png after it is still converted: one bad input does not
  // stop the run.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Bytes(dir.Path("a_bw.jpg")), "keep me");
  EXPECT_NE(r.err.find("skipped " + dir.Path("a.jpg")), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(dir.Path("cut.jpg")), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.Path("cut_bw.jpg")));
  EXPECT_TRUE(fs::exists(dir.Path("c_bw.jpg")));
  // a.jpg skipped, cut.jpg failed, c.png converted: 1 of 3.
  EXPECT_NE(r.err.find("converted 1 of 3 files, 1 skipped, 1 failed"), std::string::npos) << r.err;

  // --overwrite replaces; --quiet leaves only errors; two sources sharing an output name convert once.
  fs::copy_file(test::SamplePath("coffee_600x400.png"), dir.Path("a.png"));
  // a.jpg and a.png share the output a_bw.jpg: the first replaces the placeholder, the second is
  // refused and named, so the run exits 1; --quiet drops the summary line but not that error.
  const test::CliResult q = RunCliProgram({"convert", "--overwrite", "--quiet", dir.Path("a.jpg"), dir.Path("a.png")});
  EXPECT_EQ(q.exitCode, 1);
  EXPECT_NE(Bytes(dir.Path("a_bw.jpg")), "keep me");
  EXPECT_NE(q.err.find(dir.Path("a.png")), std::string::npos) << q.err;
  EXPECT_EQ(q.err.find("converted"), std::string::npos) << q.err;

  // A symlink at the output counts as an existing file, even one that points nowhere.
  fs::remove(dir.Path("c_bw.jpg"));
  // The link's target is never created, so fs::exists on the output would say false; the program
  // must test the link itself and skip, which is not a failure (exit 0).
  fs::create_symlink(dir.Path("nowhere.jpg"), dir.Path("c_bw.jpg"));
  const test::CliResult d = RunCliProgram({"convert", dir.Path("c.png")});
  EXPECT_EQ(d.exitCode, 0) << d.err;
  EXPECT_NE(d.err.find("skipped " + dir.Path("c.png")), std::string::npos) << d.err;
  // Still a link afterwards: nothing was written over it or through it.
  EXPECT_TRUE(fs::is_symlink(dir.Path("c_bw.jpg")));
}

TEST(ConvertCommandTest, OutputFolderSingleOutputFormatAndQuality) {
  test::ScratchDir dir;
  fs::create_directory(dir.Path("out"));
  const std::string canon = test::SamplePath("canon_s40_480x360.jpg");
  // --out-dir puts the output in that folder under the source's stem plus _bw, and --format sets
  // both the writer and the extension; the PDF header confirms the format.
  ASSERT_EQ(RunCliProgram({"convert", "--quiet", "--out-dir", dir.Path("out"), "--format", "pdf", canon}).exitCode, 0);
  EXPECT_EQ(Bytes(dir.Path("out/canon_s40_480x360_bw.pdf")).substr(0, 5), "%PDF-");
  ASSERT_EQ(RunCliProgram({"convert", "--quiet", "--out-dir", dir.Path("out"), "--format", "png", canon}).exitCode, 0);
  // PNG's signature has these three letters at bytes 1 to 3, after a non-text first byte.
  EXPECT_EQ(Bytes(dir.Path("out/canon_s40_480x360_bw.png")).substr(1, 3), "PNG");
  // -o names one output exactly, even with a .jpeg extension, and --quality=50 overrides the 75
  // the source would give.
  ASSERT_EQ(RunCliProgram({"convert", "--quiet", "--quality=50", "-o", dir.Path("x.jpeg"), canon}).exitCode, 0);
  EXPECT_EQ(EstimateJpegFileQuality(dir.Path("x.jpeg")), 50);
  // With an output folder or name given, nothing is written beside the sample.
  EXPECT_FALSE(fs::exists(test::SamplePath("canon_s40_480x360_bw.jpg")));
}

TEST(ConvertCommandTest, AnOutputThatIsAnInputIsRefusedWhateverItsSpelling) {
  test::ScratchDir dir;
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("a.jpg"));
  fs::copy_file(test::SamplePath("coffee_600x400.png"), dir.Path("a_bw.jpg"));
  fs::create_symlink(dir.Path("a.jpg"), dir.Path("alias.jpg"));
  const std::string a = Bytes(dir.Path("a.jpg")), aBw = Bytes(dir.Path("a_bw.jpg"));
  // Each case reaches one file as both input and output by a different spelling: a ./ segment, a
  // symlink on either side, one input's default output being the next input, and apply in either
  // form. Every one must exit 2 with "is the input" before writing anything.
  const std::vector<std::vector<std::string>> cases = {
      {"convert", "--overwrite", "-o", dir.Path("./a.jpg"), dir.Path("a.jpg")},
      {"convert", "--overwrite", "-o", dir.Path("alias.jpg"), dir.Path("a.jpg")},
      {"convert", "-o", dir.Path("a.jpg"), dir.Path("alias.jpg")},
      // a.jpg's own output is the second input.
      {"convert", "--overwrite", dir.Path("a.jpg"), dir.Path("a_bw.jpg")},
      {"apply", dir.Path("a.jpg"), dir.Path("./a.jpg")},
      {"apply", dir.Path("alias.jpg"), dir.Path("a.jpg"), "Rotate=90"},
  };
  for (const auto& args : cases) {
    const test::CliResult r = RunCliProgram(args);
    // The second-to-last argument tells the failing case apart.
    EXPECT_EQ(r.exitCode, 2) << args[args.size() - 2] << ": " << r.err;
    EXPECT_NE(r.err.find("is the input"), std::string::npos) << r.err;
  }
  // Both files unchanged and no a_bw_bw.jpg, the default output of the a_bw.jpg input, so the
  // refusal came before any conversion.
  EXPECT_EQ(Bytes(dir.Path("a.jpg")), a);
  EXPECT_EQ(Bytes(dir.Path("a_bw.jpg")), aBw);
  EXPECT_FALSE(fs::exists(dir.Path("a_bw_bw.jpg")));

  // Two sources whose outputs meet through a symlinked folder: one is converted, one refused.
  fs::create_directory(dir.Path("real"));
  // link/p.png's default output link/p_bw.jpg is the same file as real/p_bw.jpg, the output of
  // real/p.jpg, though the two paths differ as text.
  fs::create_directory_symlink(dir.Path("real"), dir.Path("link"));
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("real/p.jpg"));
  fs::copy_file(test::SamplePath("coffee_600x400.png"), dir.Path("real/p.png"));
  const test::CliResult r = RunCliProgram({"convert", dir.Path("real/p.jpg"), dir.Path("link/p.png")});
  // Unlike the cases above, this clash is found per file: the first source is converted and the
  // second counts as failed, so the exit code is 1, not 2.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("an earlier file is saved as"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("converted 1 of 2 files"), std::string::npos) << r.err;
}

TEST(ConvertCommandTest, APictureTheOutputFormatCannotHoldIsRefusedBeforeTheWorkNamingTheInput) {
  test::ScratchDir dir;
  Bitmap wide;
  // 65501 pixels wide is one more than the JPEG limit the message quotes; each pixel's value is x
  // cut to a byte.
  test::MakeGray(wide, 65501, 2, [](int x, int) { return static_cast<uint8_t>(x); });
  SaveToFile(dir.Path("wide.png"), wide, FileInfo{}, WriteOptions{});
  // The message names the input, its size, the limit and the output path whose extension chose the
  // format; both convert and apply must produce it.
  const std::string expected = dir.Path("wide.png") + ": the image is 65501 x 2 pixels, more than a JPEG file holds "
                                                      "(65500 pixels a side), the format of ";
  const test::CliResult c = RunCliProgram({"convert", dir.Path("wide.png")});
  EXPECT_EQ(c.exitCode, 1);
  EXPECT_NE(c.err.find(expected + dir.Path("wide_bw.jpg")), std::string::npos) << c.err;
  const test::CliResult a = RunCliProgram({"apply", dir.Path("wide.png"), dir.Path("out.jpg")});
  EXPECT_EQ(a.exitCode, 1);
  EXPECT_NE(a.err.find(expected + dir.Path("out.jpg")), std::string::npos) << a.err;
  // The size is checked before any output is opened, so neither command leaves a file.
  EXPECT_FALSE(fs::exists(dir.Path("wide_bw.jpg")));
  EXPECT_FALSE(fs::exists(dir.Path("out.jpg")));
  // Formats without such a limit take it.
  EXPECT_EQ(RunCliProgram({"convert", "--quiet", "--format", "tif", dir.Path("wide.png")}).exitCode, 0);
}

// The conversion's grey picture is a one-channel file where the format holds one, unless
// --channels rgb asks for three; the report says which was written, null when nothing was.
TEST(ConvertCommandTest, GreyResultsAreOneChannelFilesUnlessRgbIsAskedAndTheReportSaysWhich) {
  test::ScratchDir dir;
  const std::string canon = test::SamplePath("canon_s40_480x360.jpg");
  // Each case gives the options, an output name whose extension picks the format, and the channel
  // count expected both in the report and in the decoded file.
  const struct Case {
    std::vector<std::string> options;
    const char* output;
    int channels;
  } cases[] = {
      {{}, "canon.jpg", 1},
      {{"--channels", "rgb"}, "canon.jpg", 3},
      {{"--channels=auto"}, "canon.png", 1},
      {{"--channels", "RGB"}, "canon.tif", 3},
      {{}, "canon.tif", 1},
      {{}, "canon.bmp", 3},  // BMP is written as the picture is
  };
  for (const Case& c : cases) {
    const std::string output = dir.Path(c.output);
    // "--report -" sends the report to standard output, where it is parsed below as one JSON
    // document.
    std::vector<std::string> args{"convert", "--quiet", "--overwrite", "--report", "-", "-o", output, canon};
    // Extra options go right after convert, ahead of the fixed arguments.
    args.insert(args.begin() + 1, c.options.begin(), c.options.end());
    const test::CliResult r = RunCliProgram(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    SCOPED_TRACE(r.out);
    EXPECT_EQ(nlohmann::json::parse(r.out).at("channels"), c.channels);
    Bitmap image;
    FileInfo params;
    LoadFromFileAuto(output, image, params);
    // The file's own pixel format must agree with the report: Grey8 for one channel, Rgb24 for
    // three.
    EXPECT_EQ(image.Format(), c.channels == 1 ? PixelFormat::Grey8 : PixelFormat::Rgb24);
  }
  // A source that fails to decode still yields a report, with channels null since nothing was
  // written; dir.Path("") makes the scratch folder itself the output folder.
  const test::CliResult failed = RunCliProgram(
      {"convert", "--quiet", "--report", "-", "--out-dir", dir.Path(""), test::SamplePath("jpeg_truncated_premature_end.jpg")});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(nlohmann::json::parse(failed.out).at("channels").is_null()) << failed.out;
}

TEST(ConvertCommandTest, UsageErrors) {
  test::ScratchDir dir;
  const std::string a = test::SamplePath("canon_s40_480x360.jpg"), b = test::SamplePath("coffee_600x400.png");
  // Each case is a usage error: no input, -o with two inputs, qualities 0 and 101, an unknown
  // format, a missing output folder, --out-dir with -o, a --format that contradicts -o's
  // extension, zero jobs, an unknown option, an unknown channels value, and an option with no
  // value at the end.
  const std::vector<std::vector<std::string>> cases = {
      {"convert"},
      {"convert", "-o", dir.Path("x.jpg"), a, b},
      {"convert", "--quality", "0", a},
      {"convert", "--quality", "101", a},
      {"convert", "--format", "gif", a},
      {"convert", "--out-dir", dir.Path("missing"), a},
      {"convert", "--out-dir", dir.Path(""), "-o", dir.Path("x.jpg"), a},
      {"convert", "--format", "pdf", "-o", dir.Path("x.jpg"), a},
      {"convert", "--jobs", "0", a},
      {"convert", "--colour", a},
      {"convert", "--channels", "grey", a},
      {"convert", a, "--quality"},
  };
  for (const auto& args : cases) {
    const test::CliResult r = RunCliProgram(args);
    EXPECT_EQ(r.exitCode, 2) << args.back() << ": " << r.err;
  }
  // Refusals come before any work, so not even a report or an empty output is left in the scratch
  // folder.
  EXPECT_TRUE(fs::is_empty(dir.Dir()));
}

}  // namespace
}  // namespace mondoray
