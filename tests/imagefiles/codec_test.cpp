/*
 * Runs every codec in the registry that has a write function against /dev/full and expects each to
 * throw a CodecError quoting the system's own message. It also counts the writers, so the test
 * cannot pass with too few of them.
 */
#include "imagefiles/format_table.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace mondoray {
namespace {

// /dev/full fails every write with ENOSPC, as a full disk does.
TEST(Writers, AFullDiskIsReportedInTheSystemsWords) {
  Bitmap image;
  test::MakeRGB(image, 64, 48,
                [](int x, int y) { return Rgb{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), 7}; });
  int writers = 0;
  for (const ImageCodec& codec : Codecs()) {
    if (!codec.write) continue;
    ++writers;
    try {
      codec.write("/dev/full", image, FileInfo{}, WriteOptions{});
      // A writer that returns normally here has swallowed the failed write.
      ADD_FAILURE() << codec.name << ": no error";
    } catch (const CodecError& e) {
      EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos)
          << codec.name << ": " << e.what();
    }
  }
  EXPECT_GE(writers, 5);
}

}  // namespace
}  // namespace mondoray
