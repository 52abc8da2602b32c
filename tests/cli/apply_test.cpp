/*
 * Runs the built mondoray-cli, through the test helpers or by fork and exec, and checks the apply
 * command from outside. It covers pixels and pixel formats, exit code 0 on success, 2 for usage
 * errors and 1 for failed work, and the messages on standard error. It also covers the megapixel
 * limit from option or environment, and checks that neither a failure nor a kill during a save
 * alters the target or leaves files beside it. The kill test reads /proc, so it needs Linux.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {

using test::RunCliProgram;


TEST(CliApply, WithoutStepsReproducesEveryPixel) {
  test::ScratchDir dir;
  for (const char* sample : {"coffee_600x400.png", "png_rgba_riaphotographs_500x500.png",
                             "png16_gray_basn0g16_32x32.png", "png_palette_nikon_d7100_64x64.png",
                             "png_1bit_gray_snake_600x450.png"}) {
    const std::string out = dir.Path(std::string("copy-") + sample);
    // With no steps, the loaded output must match the input pixel for pixel, across RGB, RGBA,
    // 16-bit grey, palette and 1-bit samples.
    test::CliResult r = RunCliProgram({"apply", test::SamplePath(sample), out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(test::SamePixels(test::LoadImage(test::SamplePath(sample)), test::LoadImage(out))) << sample;
  }
}

TEST(CliApply, PixelFormatConvertsByName) {
  test::ScratchDir dir;
  Bitmap image;
  test::MakeRGB(image, 2, 2, [](int, int) { return Rgb{10, 20, 30}; });
  SaveToFile(dir.Path("in.png"), image, FileInfo{}, WriteOptions{});
  // The step is spelt here in mixed and upper case, and elsewhere as "pixel-format=grey8"; both
  // runs succeed.
  test::CliResult r = RunCliProgram({"apply", dir.Path("in.png"), dir.Path("out.png"), "Pixel-Format=GREY8"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Bitmap out = test::LoadImage(dir.Path("out.png"));
  ASSERT_EQ(out.Format(), PixelFormat::Grey8);
  EXPECT_EQ(out.GetScanLine(1)[1], 21);
}

// Scripts choose the file's channels with the pixel format: a grey picture in RGB stays RGB.
TEST(CliApply, WritesThePicturesOwnChannels) {
  test::ScratchDir dir;
  for (const char* ext : {".jpg", ".png", ".tif"}) {
    const std::string rgb = dir.Path(std::string("rgb") + ext), grey = dir.Path(std::string("grey") + ext);
    // The grey step alone keeps three channels, so that file loads as Rgb24. Only an explicit
    // pixel-format=grey8 gives a one-channel file, for each of JPEG, PNG and TIFF.
    ASSERT_EQ(RunCliProgram({"apply", test::SamplePath("coffee_600x400.png"), rgb, "grey"}).exitCode, 0);
    ASSERT_EQ(RunCliProgram({"apply", test::SamplePath("coffee_600x400.png"), grey, "grey", "pixel-format=grey8"}).exitCode, 0);
    EXPECT_EQ(test::LoadImage(rgb).Format(), PixelFormat::Rgb24) << ext;
    EXPECT_EQ(test::LoadImage(grey).Format(), PixelFormat::Grey8) << ext;
  }
}

TEST(CliApply, UsageErrorsExitWithTwoAndSayWhatIsExpected) {
  test::ScratchDir dir;
  const std::string in = test::SamplePath("png16_gray_basn0g16_32x32.png");
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string environment = {};  // NAME=VALUE for the run
  } cases[] = {
      {{"apply", in, dir.Path("o.png"), "Blur"}, "unknown step \"Blur\""},
      {{"apply", in, dir.Path("o.png"), "select=1,2,3"}, "step select takes 4 argument(s), got 3"},
      {{"apply", in, dir.Path("o.png"), "select=1,2,x,4"}, "argument 3 (X2) is \"x\", expected a whole number"},
      {{"apply", in, dir.Path("o.png"), "pixel-format=grey7"}, "expected a pixel format"},
      {{"apply", in, dir.Path("o.png"), "pixel-format=none"}, "expected a pixel format: bilevel, palette8, grey8"},
      // A 1.0 spelling is answered in the new one.
      {{"apply", in, dir.Path("o.png"), "Contrast2"}, "step contrast takes 1 argument(s), got 0; usage: contrast=AMOUNT"},
      {{"apply", in, dir.Path("o.xyz")}, "its extension names no format that can be written"},
      {{"apply", in}, "apply needs IN and OUT"},
      {{"frobnicate"}, "unknown command \"frobnicate\""},
      {{"--max-megapixels", "0", "apply", in, dir.Path("o.png")}, "--max-megapixels is \"0\""},
      {{"apply", in, dir.Path("o.png"), "resample=-5,-5,nearest"},
       "argument 1 (W) is \"-5\", expected a whole number from -1"},
      {{"apply", in, dir.Path("o.png"), "resample=10,-2,nearest"}, "argument 2 (H) is \"-2\""},
      {{"apply", in, dir.Path("o.png"), "curve=garbage"}, "argument 1 (X:Y) is \"garbage\""},
      {{"apply", in, dir.Path("o.png"), "curve=300:1"}, "argument 1 (X:Y) is \"300:1\""},
      {{"apply", in, dir.Path("o.png"), "curve=nan:nan"}, "argument 1 (X:Y) is \"nan:nan\""},
      {{"apply", in, dir.Path("o.png"), "Curve=10:10"}, "step curve takes at least 2 points, got 1; usage: curve=X:Y"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Each of these MONDORAY_MAX_MEGAPIXELS values is refused as a usage error that quotes the
  // variable and its value.
  for (const char* value : {"abc", "0", "-5", "0.5", "1e20"})
    all.push_back({{"apply", in, dir.Path("o.png")}, "MONDORAY_MAX_MEGAPIXELS is \"" + std::string(value) + "\"",
                   std::string("MONDORAY_MAX_MEGAPIXELS=") + value});
  for (const Case& c : all) {
    // Runs as env NAME=VALUE cli ARGS. Without an environment, the first two words ("env" and the
    // empty one) are erased, so the CLI path comes first.
    std::vector<std::string> command = {"env", c.environment, MONDORAY_CLI_PATH};
    if (c.environment.empty()) command.erase(command.begin(), command.begin() + 2);
    command.insert(command.end(), c.args.begin(), c.args.end());
    test::CliResult r = test::RunProgram(command);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("o.png")));
  // The option replaces the variable, usable or not.
  EXPECT_EQ(test::RunProgram({"env", "MONDORAY_MAX_MEGAPIXELS=abc", MONDORAY_CLI_PATH, "--max-megapixels", "5", "apply",
                              in, dir.Path("o.png")})
                .exitCode,
            0);
}

TEST(CliApply, FailedWorkExitsWithOneAndLeavesOutputAlone) {
  test::ScratchDir dir;
  const std::string in = test::SamplePath("png16_gray_basn0g16_32x32.png");
  {
    // keep.png holds "precious", not a PNG. Several failing runs below name it as their output,
    // and the listing at the end shows it is still the only file.
    std::ofstream existing(dir.Path("keep.png"));
    existing << "precious";
  }
  test::CliResult missing = RunCliProgram({"apply", dir.Path("missing.png"), dir.Path("keep.png")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("missing.png: cannot open the file"), std::string::npos) << missing.err;

  test::CliResult noFolder = RunCliProgram({"apply", in, dir.Path("nowhere/out.png")});
  EXPECT_EQ(noFolder.exitCode, 1);
  EXPECT_NE(noFolder.err.find("does not exist"), std::string::npos) << noFolder.err;

  Bitmap big;
  test::MakeGray(big, 1100, 1000, [](int x, int) { return uint8_t(x); });
  SaveToFile(dir.Path("big.png"), big, FileInfo{}, WriteOptions{});
  // 1100 × 1000 = 1,100,000 pixels, reported as 1.1 megapixels against a limit of 1. Here the
  // option follows the command name, where the usage test put it before.
  test::CliResult tooBig = RunCliProgram({"apply", "--max-megapixels", "1", dir.Path("big.png"), dir.Path("keep.png")});
  EXPECT_EQ(tooBig.exitCode, 1);
  EXPECT_NE(tooBig.err.find("big.png: the image is 1100 x 1000 pixels (1.1 megapixels), above the limit of 1.0"),
            std::string::npos)
      << tooBig.err;
  // The variable is set in this test process only around one run, for the child run to see, and is
  // removed at once so later runs get no limit from it.
  setenv("MONDORAY_MAX_MEGAPIXELS", "1", 1);
  test::CliResult byEnvironment = RunCliProgram({"apply", dir.Path("big.png"), dir.Path("keep.png")});
  unsetenv("MONDORAY_MAX_MEGAPIXELS");
  EXPECT_EQ(byEnvironment.exitCode, 1);
  EXPECT_NE(byEnvironment.err.find("above the limit of 1.0 megapixels"), std::string::npos) << byEnvironment.err;
  // Removed so the final listing holds only what the failing runs could have touched.
  std::filesystem::remove(dir.Path("big.png"));

  // X1 = 40 lies past the 32-pixel-wide sample, so this fails on the picture rather than in
  // parsing, and exits with 1.
  test::CliResult outside = RunCliProgram({"apply", in, dir.Path("keep.png"), "select=40,0,50,5"});
  EXPECT_EQ(outside.exitCode, 1);
  EXPECT_NE(outside.err.find("outside the 32 x 32 image"), std::string::npos) << outside.err;

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Dir())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"keep.png"});
}

// True when the process holds open a file in folder other than the ones named: its temporary.
bool HoldsTemporaryIn(pid_t process, const std::filesystem::path& folder, const std::vector<std::string>& named) {
  // Lists /proc/PID/fd, whose entries are symbolic links to the files the process holds open. With
  // the error_code overloads, an ended process yields no entries and so false, and a descriptor
  // that fails to read is skipped. rfind at position 0 is a starts-with test, and the trailing
  // slash keeps a sibling folder that shares the prefix from matching.
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
    const std::string file = std::filesystem::read_symlink(fd.path(), error).string();
    if (!error && file.rfind(folder.string() + "/", 0) == 0 && std::find(named.begin(), named.end(), file) == named.end())
      return true;
  }
  return false;
}

// kill -9 while a large TIFF is written (its temporary open): nothing is left beside the target,
// which keeps its bytes. A run that ends before it is caught is tried again.
TEST(CliApply, AKilledSaveLeavesNoTemporaryFileAndTheTargetWhole) {
  test::ScratchDir dir;
  // Made canonical because the /proc links hold resolved paths, which a scratch path through a
  // symbolic link would never match.
  const std::filesystem::path folder = std::filesystem::canonical(dir.Dir());
  const std::string in = (folder / "photo.jpg").string(), out = (folder / "out.tif").string();
  // Noise: the TIFF stays large, so its writing takes a while even on a fast machine.
  Bitmap photo;
  // The fixed seed makes every run write the same 4000 × 3000 photo, 12 megapixels or about 36 MB
  // as RGB. The top three bytes of each linear congruential step give the channels.
  uint32_t noise = 1;
  test::MakeRGB(photo, 4000, 3000, [&](int, int) {
    noise = noise * 1664525 + 1013904223;
    return Rgb{uint8_t(noise >> 24), uint8_t(noise >> 16), uint8_t(noise >> 8)};
  });
  SaveToFile(in, photo, FileInfo{}, WriteOptions{});
  photo.FreeImage();
  bool killed = false;
  for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
    { std::ofstream(out, std::ios::trunc) << "old"; }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // In the child, output goes to /dev/null, and _exit(127) is reached only if execl fails, so
      // the test process's exit handlers never run in the child.
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(MONDORAY_CLI_PATH, "mondoray-cli", "apply", in.c_str(), out.c_str(), nullptr);
      ::_exit(127);
    }
    int status = 0;
    bool ended = false;
    // Polls every 200 microseconds until the child holds a temporary in the folder or has exited.
    // WNOHANG keeps waitpid from blocking, and a child reaped here is not waited on again.
    while (!ended && !HoldsTemporaryIn(child, folder, {in, out})) {
      ended = ::waitpid(child, &status, WNOHANG) == child;
      ::usleep(200);
    }
    if (!ended) {
      ::kill(child, SIGKILL);
      ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    // Only a death by SIGKILL counts. A run that exited on its own leaves killed false, and the
    // loop starts over with a fresh target.
    killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  ASSERT_TRUE(killed) << "every run ended before it could be killed";
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
  // Sorted because directory order is unspecified. Only the input and the untouched target may
  // remain.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"out.tif", "photo.jpg"}));
  std::ifstream target(out);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "old");
}

TEST(CliApply, HelpListsEveryStepAndVersionAnswers) {
  test::CliResult help = RunCliProgram({"apply", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  // Help must show the step usages, and the version output must begin with the program's name
  // (rfind at 0 is a starts-with test).
  EXPECT_NE(help.out.find("select=X1,Y1,X2,Y2"), std::string::npos);
  EXPECT_NE(help.out.find("pixel-format=NAME"), std::string::npos);
  test::CliResult version = RunCliProgram({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("mondoray-cli ", 0), 0u);
}

}  // namespace
}  // namespace mondoray

namespace mondoray {
namespace {

TEST(CliApply, SavedCameraJpegCarriesAFreshThumbnailOfTheResult) {
  test::ScratchDir dir;
  const std::string out = dir.Path("grey.jpg");
  // Converting the camera JPEG to grey must also rebuild its EXIF thumbnail: info reports 160x120,
  // and the embedded thumbnail loads as Grey8.
  test::CliResult r = test::RunCliProgram({"apply", test::SamplePath("canon_s40_480x360.jpg"), out, "pixel-format=grey8"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  test::CliResult info = test::RunCliProgram({"info", out});
  EXPECT_NE(info.out.find("thumbnail: 160x120"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("jpeg_quality: 75"), std::string::npos) << info.out;

  Bitmap image;
  FileInfo params;
  LoadFromFileAuto(out, image, params);
  ASSERT_TRUE(params.hasExif);
  EXPECT_EQ(params.exifThumbnail.Format(), PixelFormat::Grey8);  // grey, not the camera's colour preview
}

}  // namespace
}  // namespace mondoray
