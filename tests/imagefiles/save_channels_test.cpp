#include "imagefiles/save_channels.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {

// What a file decodes to: the project's readers, and for a PDF (which it does not read) the image
// poppler takes out of it.
Bitmap ReadBack(const std::string& path) {
  if (path.ends_with(".pdf")) {
    const std::string prefix = path.substr(0, path.size() - 4);
    EXPECT_EQ(test::RunProgram({"pdfimages", "-png", path, prefix}).exitCode, 0) << path;
    return test::LoadImage(prefix + "-000.png");
  }
  return test::LoadImage(path);
}

// The pixels as RGB of their depth, to compare a grey file with an RGB one.
Bitmap AsRgb(const Bitmap& image) {
  Bitmap rgb = test::Copy(image);
  const bool wide = image.Format() == PixelFormat::Grey16 || image.Format() == PixelFormat::Rgb48;
  rgb.SetPixelFormat(wide ? PixelFormat::Rgb48 : PixelFormat::Rgb24);
  return rgb;
}

bool OneChannel(PixelFormat format) { return format == PixelFormat::Grey8 || format == PixelFormat::Grey16; }

// Every format that holds grey, with pictures grey in three channels (8 and 16 bits), one whose
// single pixel is off grey by a level, and one already grey: Auto writes one channel exactly for
// the grey ones, Rgb three for all. A file of three channels is today's file byte for byte; a grey
// one decodes to today's pixels (for a JPEG: the same grey levels).
TEST(SaveChannels, AGreyPictureIsOneChannelUnlessRgbIsAskedAndDecodesAsTodaysFile) {
  const bool pdf = test::HaveProgram("pdfimages");
  if (!pdf) std::cerr << "poppler-utils are not installed: the PDF cases are left out\n";
  test::ScratchDir dir;
  Bitmap grey8 = test::LoadImage(test::SamplePath("canon_s40_480x360.jpg"));
  grey8.SetPixelFormat(PixelFormat::Grey8);
  Bitmap grey = AsRgb(grey8), tinted = AsRgb(grey8), grey48 = AsRgb(grey8);
  grey48.SetPixelFormat(PixelFormat::Rgb48);
  tinted.RGBRow(200)[300].r ^= 1;
  const struct Picture {
    const char* what;
    const Bitmap* image;
    bool allGrey;
  } pictures[] = {
      {"grey in RGB", &grey, true},
      {"one pixel off grey", &tinted, false},
      {"grey in 16-bit RGB", &grey48, true},
      {"grey8", &grey8, true},
  };
  for (const char* ext : {".jpg", ".png", ".tif", ".pdf"}) {
    if (std::string(ext) == ".pdf" && !pdf) continue;
    for (const Picture& picture : pictures) {
      const std::string today = dir.Path(std::string("today-") + picture.what + ext);
      SaveToFile(today, *picture.image, FileInfo{}, WriteOptions{.channels = Channels::Own});
      const Bitmap todayPixels = ReadBack(today);
      for (const Channels channels : {Channels::Auto, Channels::Rgb}) {
        const bool automatic = channels == Channels::Auto;
        SCOPED_TRACE(std::string(ext) + ", " + picture.what + (automatic ? ", auto" : ", rgb"));
        const std::string path = dir.Path(std::string(automatic ? "auto-" : "rgb-") + picture.what + ext);
        const int written = SaveToFile(path, *picture.image, FileInfo{}, WriteOptions{.channels = channels});
        const int expected = automatic && picture.allGrey ? 1 : 3;
        EXPECT_EQ(written, expected);
        const Bitmap back = ReadBack(path);
        EXPECT_EQ(OneChannel(back.Format()) ? 1 : 3, expected) << PixelFormatName(back.Format());
        if (expected == 3 && !OneChannel(picture.image->Format())) {
          EXPECT_EQ(test::ReadText(path), test::ReadText(today));
        } else {
          EXPECT_TRUE(test::SamePixels(AsRgb(back), AsRgb(todayPixels)));
        }
      }
    }
  }
}

}  // namespace
}  // namespace mondoray
