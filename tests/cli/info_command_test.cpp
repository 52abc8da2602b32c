#include <gtest/gtest.h>

#include "test_support.h"

namespace mondoray {
namespace {

TEST(InfoCommandTest, ReportsEachFileAndGoesOnAfterAFailure) {
  const std::string camera = test::SamplePath("canon_s40_480x360.jpg");
  const std::string gray = test::SamplePath("jpeg_gray_snake_600x450.jpg");
  const std::string png = test::SamplePath("png16_gray_basn0g16_32x32.png");
  const std::string cut = test::SamplePath("jpeg_truncated_premature_end.jpg");
  const test::CliResult r = test::RunCliProgram({"info", camera, cut, gray, png});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out,
            "file: " + camera + "\nformat: JPEG\nwidth: 480\nheight: 360\npixel_format: ie24RGB\n"
            "jpeg_quality: 75\nexif: yes\nthumbnail: 160x120\n\n"
            "file: " + gray + "\nformat: JPEG\nwidth: 600\nheight: 450\npixel_format: ie8g\n"
            "jpeg_quality: 92\nexif: no\nthumbnail: none\n\n"
            "file: " + png + "\nformat: PNG\nwidth: 32\nheight: 32\npixel_format: ie16g\n"
            "exif: no\nthumbnail: none\n");
  EXPECT_NE(r.err.find(cut), std::string::npos) << r.err;
}

TEST(InfoCommandTest, NeedsAFile) { EXPECT_EQ(test::RunCliProgram({"info"}).exitCode, 2); }

}  // namespace
}  // namespace mondoray
