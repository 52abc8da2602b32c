#include <gtest/gtest.h>
// apply reads every format the codec table knows and writes TIFF and BMP.

#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {


TEST(CliApplyFormats, ReadsEachFormatAndWritesTiffAndBmp) {
  test::ScratchDir dir;
  for (const char* sample : {"gif_anim_traffic_light_4f.gif", "bmp8_rle8_horse_200x200.bmp",
                             "ico_4bit_horse_2entries.ico", "tiff16_gray_video001_150x103.tiff",
                             "wmf_burger_vector.wmf"}) {
    const Bitmap source = test::LoadImage(test::SamplePath(sample));
    for (const char* ext : {".tif", ".bmp"}) {
      const std::string out = dir.Path(std::string("out") + ext);
      test::CliResult r = test::RunCliProgram({"apply", test::SamplePath(sample), out});
      ASSERT_EQ(r.exitCode, 0) << sample << ": " << r.err;
      const Bitmap written = test::LoadImage(out);
      EXPECT_EQ(written.Width(), source.Width()) << sample << ext;
      EXPECT_EQ(written.Height(), source.Height()) << sample << ext;
    }
    // TIFF keeps the pixel format as it is (a palette with transparency becomes RGB with alpha).
    if (!source.HasAlphaChannel()) {
      EXPECT_EQ(test::LoadImage(dir.Path("out.tif")).Format(), source.Format()) << sample;
    }
  }
}

}  // namespace
}  // namespace mondoray
