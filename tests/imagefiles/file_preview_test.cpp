// The file dialog's preview: a camera JPEG's thumbnail without decoding the photo, any other
// file decoded and reduced, an unreadable file refused.

#include "imagefiles/file_preview.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/errors.h"
#include "imagefiles/codec.h"
#include "imagefiles/file_bytes.h"
#include "test_support.h"

namespace mondoray {
namespace {

TEST(FilePreview, TheThumbnailWhereThereIsOneElseTheReducedPicture) {
  const struct {
    const char* file;
    int width, height;
    const char* format;
    int wholeDecodes;
  } cases[] = {
      {"canon_s40_480x360.jpg", 480, 360, "JPEG", 0},     // its EXIF thumbnail
      {"panasonic_gf1_640x428_orient6.jpg", 428, 640, "JPEG", 0},  // its thumbnail, turned upright
      {"coffee_600x400.png", 600, 400, "PNG", 1},
      {"jpeg_progressive_snake_600x450.jpg", 600, 450, "JPEG", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    int decodes = 0;
    const FilePreview preview = ReadFilePreview(test::SamplePath(c.file), 160, [&] { ++decodes; });
    EXPECT_EQ(preview.format, c.format);
    ASSERT_FALSE(preview.picture.IsEmpty());
    EXPECT_LE(std::max(preview.picture.Width(), preview.picture.Height()), 160);
    if (c.width > 0) {
      EXPECT_EQ(preview.width, c.width);
      EXPECT_EQ(preview.height, c.height);
    }
    if (c.wholeDecodes >= 0) {
      EXPECT_EQ(decodes, c.wholeDecodes);
    }
    // Either way the preview has the picture's shape, upright.
    const Bitmap whole = test::LoadImage(test::SamplePath(c.file));
    EXPECT_EQ(preview.width, whole.Width());
    EXPECT_EQ(preview.height, whole.Height());
    EXPECT_EQ(preview.picture.Width() > preview.picture.Height(), whole.Width() > whole.Height());
  }
}

TEST(FilePreview, AnUnreadableFileIsRefused) {
  test::ScratchDir dir;
  const std::vector<uint8_t> good = ReadWholeFile(test::SamplePath("canon_s40_480x360.jpg"));
  WriteBytes(dir.Path("cut.png"), std::span(good).first(300));
  for (const std::string& path : {dir.Path("missing.jpg"), dir.Path("cut.png"), dir.Path("")})
    EXPECT_THROW(ReadFilePreview(path, 160), ImageFileError) << path;
}

}  // namespace
}  // namespace mondoray
