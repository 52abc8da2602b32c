#include <gtest/gtest.h>
// The desktop program answers --version, --help and a wrong option without a display, as over
// ssh, in a container or in a packaging script: no window is made for them.

#include <string>
#include <vector>

#include "test_support.h"

namespace mondoray {
namespace {

TEST(HeadlessCommandLine, VersionHelpAndAWrongOptionNeedNoDisplay) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string out, err;  // the whole of standard output; the start of standard error
  } cases[] = {
      {{"--version"}, 0, "mondoray " MONDORAY_VERSION "\n", ""},
      {{"--lang", "en", "--help"}, 0, "Usage: mondoray [--lang de|en] [FILE]\n", ""},
      // Qt's own options are passed over, with their values.
      {{"-platform", "xcb", "--style=Fusion", "-reverse", "--lang=de", "-h", "photo.jpg"}, 0,
       "Aufruf: mondoray [--lang de|en] [DATEI]\n", ""},
      {{"--lang", "en", "--versio"}, 2, "",
       "mondoray: unknown option \u201c--versio\u201d (mondoray --help lists the options)\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> command{"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                     "LC_ALL=C.UTF-8", MONDORAY_APP_PATH};
    command.insert(command.end(), c.args.begin(), c.args.end());
    const test::CliResult r = test::RunProgram(command);
    SCOPED_TRACE(c.args.front() + " ...: " + r.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
    if (c.exitCode == 0)
      EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
    else
      EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace mondoray
