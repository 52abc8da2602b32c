/*
 * Runs one parameterized check per sample through LoadFromFileAuto, comparing the reported file
 * type, size, pixel format and alpha against a table. It then covers a truncated JPEG, pairs of
 * files read straight through their codecs, and the set-bit count of a bilevel fax page. Sample
 * paths all come from test::SamplePath.
 */
#include <gtest/gtest.h>
// Every real sample file opens with its size and pixel format (a broken one is refused by name);
// the same picture stored in two formats reads to the same pixels.

#include "engine/errors.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/format_table.h"
#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {

// One row of the parameter table; alpha is whether the loaded bitmap must carry an alpha channel.
struct SampleCase {
  const char* file;  // in samples/
  const char* fileType;
  int width, height;
  PixelFormat format;
  bool alpha;
};

// GoogleTest calls this overload to print a parameter, so a failing instance names its sample
// file.
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.file; }

class FormatSample : public testing::TestWithParam<SampleCase> {};

TEST_P(FormatSample, OpensWithItsSizeAndPixelFormat) {
  const SampleCase& c = GetParam();
  Bitmap image;
  FileInfo params;
  LoadFromFileAuto(test::SamplePath(c.file), image, params);
  EXPECT_EQ(params.fileType, c.fileType);
  EXPECT_EQ(image.Width(), c.width);
  EXPECT_EQ(image.Height(), c.height);
  // Comparing names rather than enum values makes a mismatch print readable format names.
  EXPECT_EQ(PixelFormatName(image.Format()), PixelFormatName(c.format));
  EXPECT_EQ(image.HasAlphaChannel(), c.alpha);
}

// Each SampleCase below becomes one instance of OpensWithItsSizeAndPixelFormat.
INSTANTIATE_TEST_SUITE_P(
    Samples, FormatSample,
    testing::Values(
        SampleCase{"gif_anim_traffic_light_4f.gif", "GIF", 60, 105, PixelFormat::Palette8, false},
        SampleCase{"gif_palette_snake_600x450.gif", "GIF", 600, 450, PixelFormat::Palette8, false},
        SampleCase{"bmp24_video001_150x103.bmp", "BMP", 150, 103, PixelFormat::Rgb24, false},
        SampleCase{"bmp32_topdown_rose_16x12.bmp", "BMP", 16, 12, PixelFormat::Rgb24, false},
        SampleCase{"bmp8_rle8_horse_200x200.bmp", "BMP", 200, 200, PixelFormat::Palette8, false},
        // A BITMAPV5HEADER whose alpha mask holds real transparency.
        SampleCase{"bmp32_v5hdr_rose_16x12.bmp", "BMP", 16, 12, PixelFormat::Rgb24, true},
        SampleCase{"ico_4bit_horse_2entries.ico", "ICO", 32, 32, PixelFormat::Palette8, true},
        SampleCase{"tiff_1bit_packbits_153x55.tiff", "TIFF", 153, 55, PixelFormat::Bilevel, false},
        SampleCase{"tiff_1bit_g4_fax_1728x2292.tif", "TIFF", 1728, 2292, PixelFormat::Bilevel, false},
        SampleCase{"tiff16_gray_video001_150x103.tiff", "TIFF", 150, 103, PixelFormat::Grey16, false},
        SampleCase{"tiff16_rgb_deflate_video001_150x103.tiff", "TIFF", 150, 103, PixelFormat::Rgb48, false},
        SampleCase{"tiff_lzw_blue_purple_pink_150x100.tiff", "TIFF", 150, 100, PixelFormat::Rgb24, false},
        SampleCase{"tiff16_rgb_cr2_64x48.tif", "TIFF", 64, 48, PixelFormat::Rgb48, false},
        SampleCase{"wmf_burger_vector.wmf", "WMF", 220, 195, PixelFormat::Rgb24, false},
        SampleCase{"emf_snake_bitmap_600x450.emf", "EMF", 601, 454, PixelFormat::Rgb24, false},
        SampleCase{"jpeg_progressive_snake_600x450.jpg", "JPEG", 600, 450, PixelFormat::Rgb24, false},
        SampleCase{"jpeg_gray_snake_600x450.jpg", "JPEG", 600, 450, PixelFormat::Grey8, false},
        SampleCase{"jpeg_cmyk_adobe_200x53.jpg", "JPEG", 200, 53, PixelFormat::Rgb24, false},
        SampleCase{"png16_rgb_basn2c16_32x32.png", "PNG", 32, 32, PixelFormat::Rgb48, false},
        SampleCase{"png8_gray_basn0g08_32x32.png", "PNG", 32, 32, PixelFormat::Grey8, false},
        SampleCase{"png_palette_basn3p08_32x32.png", "PNG", 32, 32, PixelFormat::Palette8, false},
        SampleCase{"png16_rgb_cr2_64x48.png", "PNG", 64, 48, PixelFormat::Rgb48, false},
        SampleCase{"coffee_600x400.png", "PNG", 600, 400, PixelFormat::Rgb24, false},
        // LibRaw develops the sensor's full visible area, a little more than the camera's JPEG.
        SampleCase{"raw_canon_eos30d_3504x2336.cr2", "RAW", 3522, 2348, PixelFormat::Rgb24, false}));

TEST(FormatSamples, TruncatedJpegIsRefusedWithTheFileName) {
  Bitmap image;
  FileInfo params;
  try {
    LoadFromFileAuto(test::SamplePath("jpeg_truncated_premature_end.jpg"), image, params);
    FAIL() << "loaded";
  } catch (const ImageFileError& e) {
    // Only requires that the message contain the file name followed by a colon and a space; the
    // cause after it is not fixed.
    EXPECT_NE(std::string(e.what()).find("jpeg_truncated_premature_end.jpg: "), std::string::npos);
  }
}


TEST(FormatSamples, SamePictureInTwoFormatsGivesTheSamePixels) {
  struct Pair {
    std::string a, b;
    PixelFormat compareAs;
  };
  // compareAs is the format both sides are converted to before comparing, so a file with 16-bit
  // samples can be matched against an 8-bit one.
  const std::vector<Pair> pairs = {
      // 8-bit data stored as 16-bit samples (x 257) keeps its high byte.
      {test::SamplePath("tiff16_rgb_deflate_video001_150x103.tiff"), test::SamplePath("bmp24_video001_150x103.bmp"),
       PixelFormat::Rgb24},
      {test::SamplePath("tiff16_rgb_cr2_64x48.tif"), test::SamplePath("png16_rgb_cr2_64x48.png"), PixelFormat::Rgb48},
      {test::SamplePath("bmp32_v5hdr_rose_16x12.bmp"), test::SamplePath("png_palette_rose_v5_16x12.png"), PixelFormat::Rgb24},
  };
  // As stored: the camera TIFF carries its developer's profile, the PNG made from it none.
  auto stored = [](const std::string& path) {
    const ByteBuffer data = ReadFileBytes(path);
    Bitmap bitmap;
    FileInfo params;
    // Calling the codec's read directly skips whatever LoadFromFileAuto does after decoding; the
    // codec is chosen from the bytes and the extension LowerExtension gives.
    CodecForFile(data.Bytes(), LowerExtension(path))->read(data.Bytes(), bitmap, params, ReadOptions{});
    return bitmap;
  };
  for (const Pair& p : pairs) {
    Bitmap a = stored(p.a), b = stored(p.b);
    // Both images are converted in place, which is what lets the TIFF with 16-bit samples meet the
    // 24-bit BMP.
    a.SetPixelFormat(p.compareAs);
    b.SetPixelFormat(p.compareAs);
    EXPECT_TRUE(test::SamePixels(a, b)) << p.a << " vs " << p.b;
  }
}

TEST(FormatSamples, FaxPageStoredMinIsWhiteReadsMostlyWhite) {
  Bitmap fax = test::LoadImage(test::SamplePath("tiff_1bit_g4_fax_1728x2292.tif"));
  int64_t white = 0;
  for (int y = 0; y < fax.Height(); ++y)
    for (int x = 0; x < fax.Width(); ++x) white += GetBit(fax.GetScanLine(y), x);
  // More than 90% of the bits must be set, but not all of them: for 1728 x 2292 = 3960576 pixels
  // the count must exceed 3564518. The products are taken in 64 bits through int64_t{}.
  EXPECT_GT(white, int64_t{fax.Width()} * fax.Height() * 9 / 10);
  EXPECT_LT(white, int64_t{fax.Width()} * fax.Height());
}

}  // namespace
}  // namespace mondoray
