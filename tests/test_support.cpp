/*
 * Implements the shared test helpers: bitmaps filled from a pixel function, a pixel comparison
 * that ignores row padding, a scratch folder that removes itself, and a runner that executes a
 * program through the shell. RunProgram quotes each argument into one command line and sends the
 * output and error streams to files in its own scratch folder, read back before that folder is
 * removed.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include "imagefiles/image_io.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace mondoray::test {

void MakeRGB(Bitmap& bitmap, int width, int height, const std::function<Rgb(int, int)>& pixel) {
  bitmap.Allocate(width, height, PixelFormat::Rgb24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.RGBRow(y)[x] = pixel(x, y);
}

void MakeGray(Bitmap& bitmap, int width, int height, const std::function<uint8_t(int, int)>& pixel) {
  bitmap.Allocate(width, height, PixelFormat::Grey8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.GetScanLine(y)[x] = pixel(x, y);
}

namespace {
// Only width times BitCount bits of each row count: whole bytes by memcmp, then the high bits of a
// partial last byte. At 1 bit a pixel and width 10, one byte is compared and the mask is 0xFF << 6
// cast to 0xC0, the two leftmost pixels.
bool SameRows(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format()) return false;
  const size_t bits = static_cast<size_t>(a.Width()) * a.BitCount();
  for (int y = 0; y < a.Height(); ++y) {
    const uint8_t* ra = a.GetScanLine(y);
    const uint8_t* rb = b.GetScanLine(y);
    if (std::memcmp(ra, rb, bits / 8) != 0) return false;
    if (bits % 8) {
      const uint8_t keep = static_cast<uint8_t>(0xFF << (8 - bits % 8));
      if ((ra[bits / 8] & keep) != (rb[bits / 8] & keep)) return false;
    }
  }
  return true;
}
}  // namespace

Bitmap Copy(const Bitmap& image) {
  Bitmap copy;
  copy.Assign(image);
  return copy;
}

// A palette matters only for Palette8, where all 256 entries must match; an alpha channel on one
// side only makes the bitmaps differ, and two alpha channels are compared row by row like the
// pixels.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
  if (!SameRows(a, b)) return false;
  if (a.Format() == PixelFormat::Palette8)
    for (int i = 0; i < 256; ++i)
      if (!(a.GetPalette(i) == b.GetPalette(i))) return false;
  const Bitmap* alphaA = a.AlphaChannelIfAny();
  const Bitmap* alphaB = b.AlphaChannelIfAny();
  if (!alphaA || !alphaB) return !alphaA && !alphaB;
  return SameRows(*alphaA, *alphaB);
}

Bitmap LoadImage(const std::string& path) {
  Bitmap image;
  FileInfo params;
  LoadFromFileAuto(path, image, params);
  return image;
}

std::string SamplePath(const std::string& name) { return std::string(MONDORAY_SAMPLES_DIR) + "/" + name; }

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ScratchDir::ScratchDir() {
  std::random_device rd;
  // Two random_device draws, written in decimal one after the other, make up the folder name.
  dir_ = std::filesystem::temp_directory_path() / ("mondoray-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

namespace {
// Each single quote becomes the four characters '\'' (close, escaped quote, reopen), so it's turns
// into 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

// std::system runs the line through the shell; the exit code is -1 when the program did not exit
// normally, for example when a signal ended it.
CliResult RunProgram(const std::vector<std::string>& args) {
  ScratchDir scratch;
  std::string command;
  for (const std::string& a : args) command += (command.empty() ? "" : " ") + ShellQuote(a);
  command += " >" + ShellQuote(scratch.Path("out")) + " 2>" + ShellQuote(scratch.Path("err"));
  int status = std::system(command.c_str());
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return CliResult{code, Slurp(scratch.Path("out")), Slurp(scratch.Path("err"))};
}

CliResult RunCliProgram(const std::vector<std::string>& args) {
  std::vector<std::string> all{MONDORAY_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(all);
}

bool HaveProgram(const std::string& name) {
  // command -v exits with 0 only when the shell can resolve the name.
  return std::system(("command -v " + ShellQuote(name) + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace mondoray::test
