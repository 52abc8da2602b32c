#include <gtest/gtest.h>
// Every real sample file opens with its size and pixel format (a broken one is refused by name);
// the same picture stored in two formats reads to the same pixels.

#include <filesystem>

#include "engine/errors.h"
#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {

struct SampleCase {
  const char* file;  // in samples/, or a path in the shared collection when shared is set
  bool shared;
  const char* fileType;
  int width, height;
  TIEPixelFormat format;
  bool alpha;
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.file; }

std::string PathOf(const SampleCase& c) { return c.shared ? test::SharedSamplePath(c.file) : test::SamplePath(c.file); }

class FormatSample : public testing::TestWithParam<SampleCase> {};

TEST_P(FormatSample, OpensWithItsSizeAndPixelFormat) {
  const SampleCase& c = GetParam();
  if (c.shared && !std::filesystem::exists(PathOf(c))) GTEST_SKIP() << "shared sample missing: " << c.file;
  TIEBitmap image;
  TIOParamsVals params;
  LoadFromFileAuto(PathOf(c), image, params);
  EXPECT_EQ(params.FileType, c.fileType);
  EXPECT_EQ(image.Width(), c.width);
  EXPECT_EQ(image.Height(), c.height);
  EXPECT_EQ(PixelFormatName(image.PixelFormat()), PixelFormatName(c.format));
  EXPECT_EQ(image.HasAlphaChannel(), c.alpha);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, FormatSample,
    testing::Values(
        SampleCase{"gif_anim_traffic_light_4f.gif", false, "GIF", 60, 105, ie8p, false},
        SampleCase{"formats/gif_palette_snake_600x450.gif", true, "GIF", 600, 450, ie8p, false},
        SampleCase{"bmp24_video001_150x103.bmp", false, "BMP", 150, 103, ie24RGB, false},
        SampleCase{"bmp32_topdown_rose_16x12.bmp", false, "BMP", 16, 12, ie24RGB, false},
        SampleCase{"bmp8_rle8_horse_200x200.bmp", false, "BMP", 200, 200, ie8p, false},
        SampleCase{"formats/bmp24_v5hdr_snake_600x450.bmp", true, "BMP", 600, 450, ie24RGB, false},
        SampleCase{"ico_4bit_horse_2entries.ico", false, "ICO", 32, 32, ie8p, true},
        SampleCase{"tiff_1bit_packbits_153x55.tiff", false, "TIFF", 153, 55, ie1g, false},
        SampleCase{"tiff_1bit_g4_fax_1728x2292.tif", false, "TIFF", 1728, 2292, ie1g, false},
        SampleCase{"tiff16_gray_video001_150x103.tiff", false, "TIFF", 150, 103, ie16g, false},
        SampleCase{"tiff16_rgb_deflate_video001_150x103.tiff", false, "TIFF", 150, 103, ie48RGB, false},
        SampleCase{"photos/kodim02_768x512_lzw.tif", true, "TIFF", 768, 512, ie24RGB, false},
        SampleCase{"generated/tiff16_rgb_cr2_800x600.tif", true, "TIFF", 800, 600, ie48RGB, false},
        SampleCase{"wmf_burger_vector.wmf", false, "WMF", 220, 195, ie24RGB, false},
        SampleCase{"generated/emf_snake_bitmap_600x450.emf", true, "EMF", 601, 454, ie24RGB, false},
        SampleCase{"jpeg_progressive_snake_600x450.jpg", false, "JPEG", 600, 450, ie24RGB, false},
        SampleCase{"jpeg_gray_snake_600x450.jpg", false, "JPEG", 600, 450, ie8g, false},
        SampleCase{"jpeg_cmyk_adobe_200x53.jpg", false, "JPEG", 200, 53, ie24RGB, false},
        SampleCase{"formats/png16_rgb_hdr_room_676x449.png", true, "PNG", 676, 449, ie48RGB, false},
        SampleCase{"formats/png8_gray_keong_macan_500x500.png", true, "PNG", 500, 500, ie8g, false},
        SampleCase{"formats/png_palette_snake_600x450.png", true, "PNG", 600, 450, ie8p, false},
        SampleCase{"generated/png16_rgb_cr2_800x600.png", true, "PNG", 800, 600, ie48RGB, false},
        SampleCase{"photos/flower_pixel6_2268x1512.png", true, "PNG", 2268, 1512, ie24RGB, false},
        SampleCase{"photos/snake_600x450.png", true, "PNG", 600, 450, ie24RGB, false},
        // LibRaw develops the sensor's full visible area, a little more than the camera's JPEG.
        SampleCase{"raw/canon_eos30d_IMG_5952.CR2", true, "RAW", 3522, 2348, ie24RGB, false}));

TEST(FormatSamples, TruncatedJpegIsRefusedWithTheFileName) {
  TIEBitmap image;
  TIOParamsVals params;
  try {
    LoadFromFileAuto(test::SamplePath("jpeg_truncated_premature_end.jpg"), image, params);
    FAIL() << "loaded";
  } catch (const ImageFileError& e) {
    EXPECT_NE(std::string(e.what()).find("jpeg_truncated_premature_end.jpg: "), std::string::npos);
  }
}


TEST(FormatSamples, SamePictureInTwoFormatsGivesTheSamePixels) {
  struct Pair {
    std::string a, b;
    TIEPixelFormat compareAs;
  };
  const std::vector<Pair> pairs = {
      // 8-bit data stored as 16-bit samples (x 257) keeps its high byte.
      {test::SamplePath("tiff16_rgb_deflate_video001_150x103.tiff"), test::SamplePath("bmp24_video001_150x103.bmp"),
       ie24RGB},
      {test::SharedSamplePath("generated/tiff16_rgb_cr2_800x600.tif"),
       test::SharedSamplePath("generated/png16_rgb_cr2_800x600.png"), ie48RGB},
      {test::SharedSamplePath("formats/bmp24_v5hdr_snake_600x450.bmp"), test::SharedSamplePath("photos/snake_600x450.png"),
       ie24RGB},
  };
  for (const Pair& p : pairs) {
    if (!std::filesystem::exists(p.a) || !std::filesystem::exists(p.b)) continue;
    TIEBitmap a = test::LoadImage(p.a), b = test::LoadImage(p.b);
    a.SetPixelFormat(p.compareAs);
    b.SetPixelFormat(p.compareAs);
    EXPECT_TRUE(test::SamePixels(a, b)) << p.a << " vs " << p.b;
  }
}

TEST(FormatSamples, FaxPageStoredMinIsWhiteReadsMostlyWhite) {
  TIEBitmap fax = test::LoadImage(test::SamplePath("tiff_1bit_g4_fax_1728x2292.tif"));
  int64_t white = 0;
  for (int y = 0; y < fax.Height(); ++y)
    for (int x = 0; x < fax.Width(); ++x) white += GetBit(fax.GetScanLine(y), x);
  EXPECT_GT(white, int64_t{fax.Width()} * fax.Height() * 9 / 10);
  EXPECT_LT(white, int64_t{fax.Width()} * fax.Height());
}

}  // namespace
}  // namespace mondoray
