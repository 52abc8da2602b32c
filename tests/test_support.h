#pragma once
// Small fixtures shared by the tests: images built from a pixel function, sample paths, a
// scratch folder, and running the command-line program.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/bitmap.h"

namespace mondoray::test {

void MakeRGB(Bitmap& bitmap, int width, int height, const std::function<Rgb(int x, int y)>& pixel);
void MakeGray(Bitmap& bitmap, int width, int height, const std::function<uint8_t(int x, int y)>& pixel);
// True when both buffers have the same size, format, pixels (padding ignored) and alpha.
bool SamePixels(const Bitmap& a, const Bitmap& b);
// A deep copy, to compare with later.
Bitmap Copy(const Bitmap& image);

std::string SamplePath(const std::string& name);
// The whole file as bytes; a file that cannot be read fails the test and reads as "".
std::string ReadText(const std::filesystem::path& path);
// The picture of a file, loaded by its content; throws like LoadFromFileAuto.
Bitmap LoadImage(const std::string& path);

// A fresh folder under the system's temporary folder, removed at destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

struct CliResult {
  int exitCode;
  std::string out;
  std::string err;
};
// Runs the built mondoray-cli with the given arguments (shell-quoted here).
CliResult RunCliProgram(const std::vector<std::string>& args);
// Runs any program found on PATH: args[0] is its name.
CliResult RunProgram(const std::vector<std::string>& args);
// True when PATH has the program (tests that need an outside tool skip without it).
bool HaveProgram(const std::string& name);

}  // namespace mondoray::test
