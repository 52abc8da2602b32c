#include <gtest/gtest.h>
// A program whose codec module is missing or broken reports it for the file at hand and goes on.

#include <filesystem>
#include <fstream>
#include <functional>

#include "test_support.h"

namespace mondoray {
namespace {

namespace fs = std::filesystem;

TEST(CodecModule, AMissingOrBrokenModuleIsReportedWithTheFile) {
  const fs::path program = MONDORAY_CLI_PATH;
  const fs::path modules = program.parent_path();
  struct Case {
    const char* what;
    std::function<void(const fs::path& module)> install;  // puts something (or nothing) at module
    const char* problem;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, "could not be loaded: cannot open shared object file"},
      {"not a library",
       [](const fs::path& module) { std::ofstream(module) << "not a library\n"; },
       "could not be loaded: "},
      {"another module",
       [&](const fs::path& module) { fs::copy_file(modules / "mondoray_raw.so", module); },
       "cannot read WMF files"},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir;
    fs::copy_file(program, dir.Dir() / program.filename());
    const fs::path module = dir.Dir() / "mondoray_metafile.so";
    c.install(module);
    const std::string wmf = test::SamplePath("wmf_burger_vector.wmf");
    const std::string png = test::SamplePath("png16_gray_basn0g16_32x32.png");
    const test::CliResult result = test::RunProgram({(dir.Dir() / program.filename()).string(), "info", wmf, png});
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_NE(result.err.find(wmf + ": the WMF support module " + module.string() + " " + c.problem), std::string::npos)
        << c.what << ": " << result.err;
    // The other file is still read.
    EXPECT_NE(result.out.find("format: PNG"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace mondoray
