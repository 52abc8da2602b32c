/*
 * Runs WriteFileAtomically with both temporary kinds chosen by UseNamedTemporaryFiles. It covers a
 * writer that throws, writes to an existing and a new path, and a forked child that raises SIGINT
 * or SIGTERM while writing. Names gives a folder's entries sorted, so listings compare as vectors,
 * and Contents reads a whole file as text.
 */
#include <gtest/gtest.h>
// Writing a file: the target changes only when the new file is complete, and an interrupt leaves
// neither a temporary file nor a changed target.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "engine/errors.h"
#include "imagefiles/atomic_file.h"
#include "test_support.h"

namespace mondoray {
namespace {

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The unnamed temporary, and the named one of file systems that have no unnamed files.
struct TemporaryKind {
  // The destructor always switches back to unnamed temporaries, so a named run does not carry into
  // later tests.
  explicit TemporaryKind(bool named) { UseNamedTemporaryFiles(named); }
  ~TemporaryKind() { UseNamedTemporaryFiles(false); }
};

TEST(WriteFileAtomically, TheTargetChangesOnlyWhenTheFileIsCompleteWithEitherTemporary) {
  const struct MaskGuard {
    // umask 027 is set for the test and restored on exit, so new files get 0666 & ~027 = 0640.
    mode_t saved = ::umask(027);
    ~MaskGuard() { ::umask(saved); }
  } mask;
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    const TemporaryKind kind(named);
    test::ScratchDir dir;
    const std::string target = dir.Path("out.tif");
    { std::ofstream(target) << "old"; }

    // The writer's std::runtime_error must come out as ImageFileError, with the partial temporary
    // gone and the old contents kept.
    EXPECT_THROW(WriteFileAtomically(target,
                                     [](const std::string& tempPath) {
                                       std::ofstream(tempPath) << "partial";
                                       throw std::runtime_error("the disk is full");
                                     }),
                 ImageFileError);
    EXPECT_EQ(Names(dir.Dir()), std::vector<std::string>{"out.tif"});
    EXPECT_EQ(Contents(target), "old");

    for (const std::string& path : {target, dir.Path("fresh.png")}) {
      WriteFileAtomically(path, [&](const std::string& tempPath) {
        std::ofstream(tempPath) << "new";
        // Only a named temporary shows in the folder while it is written.
        EXPECT_EQ(tempPath.rfind("/proc/self/fd/", 0) == 0, !named) << tempPath;
        EXPECT_EQ(Names(dir.Dir()).size(), named ? 2u : 1u);
      });
      EXPECT_EQ(Contents(path), "new");
      struct stat info {};
      ASSERT_EQ(::stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0640u) << path;  // a new file's permissions under the umask
    }
    EXPECT_EQ(Names(dir.Dir()), (std::vector<std::string>{"fresh.png", "out.tif"}));
  }
}

TEST(WriteFileAtomically, AnInterruptRemovesTheTemporaryFileAndExitsWithTheSignalsCode) {
  for (const bool named : {false, true}) {
    for (const int signal : {SIGINT, SIGTERM}) {
      test::ScratchDir dir;
      const std::string target = dir.Path("out.tif");
      { std::ofstream(target) << "old"; }
      // Forking confines the raised signal to the child process.
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      // Only the child runs this branch. If the signal does not end it, _exit(0) gives status 0,
      // which fails the exit-code check.
      if (child == 0) {
        UseNamedTemporaryFiles(named);
        RemoveTemporaryFilesOnSignals();
        WriteFileAtomically(target, [signal](const std::string& tempPath) {
          // A full megabyte is written before the signal, so the temporary holds data when it has
          // to be removed.
          std::ofstream(tempPath) << std::string(1 << 20, 'x');
          std::raise(signal);
        });
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << signal;
      // The handler is expected to exit with 128 plus the signal number, such as 130 for SIGINT.
      EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
      EXPECT_EQ(Names(dir.Dir()), std::vector<std::string>{"out.tif"}) << signal << (named ? " named" : " unnamed");
      EXPECT_EQ(Contents(target), "old");
    }
  }
}

}  // namespace
}  // namespace mondoray
