/*
 * Tests the refusals of ReadFileBytes through the error text that ReadError catches. A device,
 * reached directly or through a symlink, a named pipe and a folder each fail with a message naming
 * the kind of file. A sparse file one byte over LargestImageFileSize() under a lowered maxPixels
 * fails without being read, and the same file cut to 1000 bytes is read.
 */
#include "imagefiles/file_bytes.h"
// Reading a file whole: only regular files, and none larger than an image within the pixel limit.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/errors.h"
#include "engine/global_settings.h"
#include "test_support.h"

namespace mondoray {
namespace {

std::string ReadError(const std::string& path) {
  try {
    ReadFileBytes(path);
  } catch (const ImageFileError& e) {
    return e.what();
  }
  return "read";
}

TEST(ReadFileBytes, RefusesWhatIsNotARegularFileWithoutReadingOrWaiting) {
  test::ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.Path("pipe.jpg").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.Path("folder.jpg"));
  std::filesystem::create_symlink("/dev/zero", dir.Path("zero.jpg"));
  const struct {
    std::string path, kind;
  } cases[] = {
      {"/dev/zero", "a device"},
      {dir.Path("zero.jpg"), "a device"},
      {dir.Path("pipe.jpg"), "a named pipe"},
      {dir.Path("folder.jpg"), "a folder"},
  };
  // The five-second bound shows that opening the pipe does not block waiting for a writer and that
  // /dev/zero is not read without end.
  const auto start = std::chrono::steady_clock::now();
  for (const auto& c : cases)
    EXPECT_EQ(ReadError(c.path), c.path + ": not a regular file (" + c.kind + ")");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ReadFileBytes, RefusesAFileLargerThanAnyImageWithinThePixelLimitBeforeReadingIt) {
  test::ScratchDir dir;
  // Restores the global maxPixels on scope exit, including when an ASSERT returns early, so later
  // tests see the usual limit.
  struct LimitGuard {
    int64_t saved = Settings().maxPixels;
    ~LimitGuard() { Settings().maxPixels = saved; }
  } guard;
  Settings().maxPixels = 1'000'000;
  const uint64_t largest = LargestImageFileSize();
  // Sparse: the size costs no disk and, refused before reading, no memory.
  const std::string path = dir.Path("huge.tif");
  std::fclose(std::fopen(path.c_str(), "wb"));
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(largest + 1)), 0);
  EXPECT_NE(ReadError(path).find("huge.tif: the file is " + std::to_string(largest + 1) + " bytes"), std::string::npos)
      << ReadError(path);
  // Cut to 1000 bytes, well under the limit, the same path reads whole.
  ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
  EXPECT_EQ(ReadFileBytes(path).Size(), 1000u);
}

}  // namespace
}  // namespace mondoray
