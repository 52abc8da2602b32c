// Colour management at the load: profiled photos read as their sRGB renderings made with Little
// CMS's own tool, sRGB and untagged photos untouched, unusable profiles a warning.

#include "imagefiles/colour_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/image_view.h"
#include "engine/processor.h"
#include "engine/parallel_rows.h"
#include "imagefiles/format_table.h"
#include "imagefiles/image_io.h"
#include "shell/auto_convert.h"
#include "test_support.h"

namespace mondoray {
namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Loaded {
  Bitmap bitmap;
  FileInfo params;
};

// The pixels as the reader hands them over, before the load's colour conversion.
Loaded ReadAsStored(const std::string& path) {
  const std::vector<uint8_t> data = FileBytes(path);
  Loaded loaded;
  const ImageCodec* codec = CodecForFile(data, LowerExtension(path));
  EXPECT_NE(codec, nullptr) << path;
  codec->read(data, loaded.bitmap, loaded.params, ReadOptions{});
  return loaded;
}

Loaded Load(const std::string& path) {
  Loaded loaded;
  LoadFromFileAuto(path, loaded.bitmap, loaded.params);
  return loaded;
}

// Largest difference of any sample and the PSNR of the 8-bit samples.
struct Difference {
  int largest = 0;
  double psnr = 0;
};

Difference Compare(const Bitmap& a, const Bitmap& b) {
  Difference d;
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  EXPECT_EQ(a.Format(), b.Format());
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format()) return d;
  const int samples = a.Width() * a.BitCount() / 8;
  double squares = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int i = 0; i < samples; ++i) {
      const int e = std::abs(a.GetScanLine(y)[i] - b.GetScanLine(y)[i]);
      d.largest = std::max(d.largest, e);
      squares += e * e;
    }
  const double mse = squares / (static_cast<double>(samples) * a.Height());
  d.psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
  return d;
}

Bitmap Converted(const Bitmap& picture) {
  BitmapView view;
  view.Picture().Assign(picture);
  Processor proc(view);
  AutoConvert(proc);
  return std::move(view.Picture());
}

// The same photo in Adobe RGB (three carriers) and a Display P3 HEIC read as Little CMS's
// tificc renders their stored pixels into sRGB, and convert to the same black and white.
TEST(ColourProfileTest, ProfiledPhotosReadAsTheirSrgbRenderings) {
  ASSERT_TRUE(test::HaveProgram("tificc"));
  const char* files[] = {"png_a98_snake_600x450.png", "jpeg_a98_snake_600x450.jpg", "webp_a98_snake_600x450.webp",
                         "heic_p3_coffee_600x400.heic"};
  test::ScratchDir scratch;
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::string path = test::SamplePath(file);
    Loaded stored = ReadAsStored(path);
    ASSERT_FALSE(stored.params.iccProfile.empty());
    if (LowerExtension(path) == ".jpg") {
      // The JPEG reader converts rows while it decodes the next: the stored pixels come from djpeg.
      const test::CliResult djpeg = test::RunProgram({"sh", "-c", "djpeg -bmp \"$0\" > \"$1\"", path,
                                                      scratch.Path("stored.bmp")});
      ASSERT_EQ(djpeg.exitCode, 0) << djpeg.err;
      stored.bitmap = test::LoadImage(scratch.Path("stored.bmp"));
    }
    std::ofstream(scratch.Path("in.icc"), std::ios::binary)
        .write(reinterpret_cast<const char*>(stored.params.iccProfile.data()),
               static_cast<std::streamsize>(stored.params.iccProfile.size()));
    SaveToFile(scratch.Path("stored.tif"), stored.bitmap, FileInfo{}, WriteOptions{});
    const test::CliResult tificc = test::RunProgram({"tificc", "-t1", "-b", "-i" + scratch.Path("in.icc"), "-o*sRGB",
                                                     scratch.Path("stored.tif"), scratch.Path("srgb.tif")});
    ASSERT_EQ(tificc.exitCode, 0) << tificc.err;
    const Bitmap reference = test::LoadImage(scratch.Path("srgb.tif"));

    const Loaded read = Load(path);
    EXPECT_TRUE(read.params.iccConverted);
    {
      // On one thread the load converts after the decoding: the same pixels.
      ScopedWorkerThreads one(1);
      EXPECT_TRUE(test::SamePixels(Load(path).bitmap, read.bitmap));
    }
    EXPECT_EQ(read.params.loadWarning, "");
    const Difference asRead = Compare(read.bitmap, reference);
    EXPECT_LE(asRead.largest, 2);
    // Read without the profile the picture is far off: the test tells the two apart.
    EXPECT_LT(Compare(stored.bitmap, reference).psnr, 42);
    EXPECT_GE(Compare(Converted(read.bitmap), Converted(reference)).psnr, 48);
  }
}

// A lossy JPEG XL is coded in the format's own space: its decoder renders it into sRGB, as its
// own tool does, and not into 8-bit linear light that would band in the shadows.
TEST(ColourProfileTest, ALossyJpegXlWithAWideProfileReadsAsItsDecodersSrgbRendering) {
  ASSERT_TRUE(test::HaveProgram("djxl"));
  test::ScratchDir scratch;
  const std::string path = test::SamplePath("jxl_a98_snake_600x450.jxl");
  const test::CliResult djxl =
      test::RunProgram({"djxl", "--color_space=RGB_D65_SRG_Rel_SRG", path, scratch.Path("srgb.png")});
  ASSERT_EQ(djxl.exitCode, 0) << djxl.err;
  const Loaded read = Load(path);
  EXPECT_EQ(read.params.loadWarning, "");
  EXPECT_LE(Compare(read.bitmap, test::LoadImage(scratch.Path("srgb.png"))).largest, 1);
  // Like the Adobe RGB PNG it was made from (read through that PNG's profile) but for its coding.
  EXPECT_GE(Compare(read.bitmap, Load(test::SamplePath("png_a98_snake_600x450.png")).bitmap).psnr, 36);
}

// An sRGB profile (here a widely shipped one whose curves are tables) changes no byte.
TEST(ColourProfileTest, AnSrgbTaggedPhotoGivesTheUntaggedBytes) {
  const Loaded tagged = Load(test::SamplePath("coffee_srgb_tagged_600x400.png"));
  const Loaded untagged = Load(test::SamplePath("coffee_600x400.png"));
  EXPECT_FALSE(tagged.params.iccProfile.empty());
  EXPECT_FALSE(tagged.params.iccConverted);
  EXPECT_TRUE(test::SamePixels(tagged.bitmap, untagged.bitmap));
}

TEST(ColourProfileTest, AnUnusableProfileIsAWarningAndThePictureReadsAsSrgb) {
  Bitmap original;
  test::MakeRGB(original, 8, 4, [](int x, int y) { return Rgb{uint8_t(x * 30), uint8_t(y * 60), 200}; });
  const std::vector<uint8_t> p3 = FileBytes(test::SamplePath("display_p3.icc"));
  std::vector<uint8_t> cut(p3.begin(), p3.begin() + 200), wrongSize = p3;
  wrongSize[3] ^= 0x40;  // the header's length no longer matches the tags
  std::vector<uint8_t> cmyk = p3;
  std::copy_n("CMYK", 4, cmyk.begin() + 16);  // the colour space field
  const struct {
    const char* what;
    std::vector<uint8_t> icc;
    const char* says;
  } cases[] = {
      {"garbage", std::vector<uint8_t>(300, 0x41), "damaged"},
      {"cut short", cut, "damaged"},
      {"a CMYK profile", cmyk, "CMYK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap picture;
    picture.Assign(original);
    FileInfo params;
    params.iccProfile = c.icc;
    ConvertToSrgb(picture, params);
    EXPECT_TRUE(test::SamePixels(picture, original));
    EXPECT_FALSE(params.iccConverted);
    EXPECT_NE(params.loadWarning.find("colour profile"), std::string::npos) << params.loadWarning;
    EXPECT_NE(params.loadWarning.find(c.says), std::string::npos) << params.loadWarning;
  }
}

// Grey pictures and palettes are converted through their levels and entries; 16-bit samples
// before they are reduced.
TEST(ColourProfileTest, GreyPalettesAndSixteenBitsFollowTheProfile) {
  const std::vector<uint8_t> a98 = FileBytes(test::SamplePath("a98_compatible.icc"));
  Bitmap grey;
  test::MakeGray(grey, 256, 1, [](int x, int) { return uint8_t(x); });
  FileInfo params;
  params.iccProfile = a98;
  ConvertToSrgb(grey, params);
  ASSERT_TRUE(params.iccConverted);
  // A98's greys follow a gamma of 2.2 (563/256); sRGB's linear toe holds deep shadows lower.
  EXPECT_EQ(grey.GetScanLine(0)[0], 0);
  EXPECT_EQ(grey.GetScanLine(0)[255], 255);
  EXPECT_NEAR(grey.GetScanLine(0)[16], 7, 1);  // 16/255 to the 2.2 is 0.00226, times 12.92

  Bitmap palette;
  ASSERT_TRUE(palette.Allocate(1, 1, PixelFormat::Palette8));
  palette.SetPalette(1, Rgb{0, 0, 255});  // A98 red lies outside sRGB: green and blue clip
  FileInfo paletteParams;
  paletteParams.iccProfile = a98;
  ConvertToSrgb(palette, paletteParams);
  EXPECT_EQ(palette.GetPalette(1).r, 255);
  EXPECT_EQ(palette.GetPalette(1).g, 0);

  std::vector<uint16_t> samples = {0, 0, 0, 65535, 65535, 65535, 30000, 30000, 30000};
  std::string problem;
  ASSERT_TRUE(ConvertRgb16ToSrgb(a98, samples.data(), 3, 1, 9, problem)) << problem;
  EXPECT_EQ(samples[0], 0);
  EXPECT_GE(samples[3], 65534);
  EXPECT_GT(samples[6], 30000);  // as the grey above, in 16 bits
}

TEST(ColourProfileTest, CodedColoursGiveProfilesOnlyWhereTheyAreNotSrgb) {
  bool hdr = true;
  EXPECT_TRUE(ProfileFromNclx(1, 13, hdr).empty());  // BT.709 primaries, sRGB curve
  EXPECT_FALSE(hdr);
  EXPECT_TRUE(ProfileFromNclx(2, 2, hdr).empty());  // unspecified
  EXPECT_FALSE(ProfileFromNclx(12, 13, hdr).empty());  // Display P3
  EXPECT_FALSE(hdr);
  EXPECT_FALSE(ProfileFromNclx(9, 16, hdr).empty());  // BT.2020 with PQ
  EXPECT_TRUE(hdr);

  // PQ's reference white (58 % signal, 203 nits) is sRGB white; brighter signals clip there.
  const std::vector<uint8_t> pq = ProfileFromNclx(1, 16, hdr);
  std::vector<uint16_t> samples = {38000, 38000, 38000, 60000, 60000, 60000};
  std::string problem;
  ASSERT_TRUE(ConvertRgb16ToSrgb(pq, samples.data(), 2, 1, 6, problem)) << problem;
  EXPECT_GT(samples[0], 65000);
  EXPECT_EQ(samples[3], 65535);
}

TEST(ColourProfileTest, PngChromaticitiesAndGammaOtherThanSrgbsMakeAProfile) {
  const double srgb[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
  EXPECT_TRUE(ProfileFromPngChunks(nullptr, 0.45455, false).empty());
  EXPECT_TRUE(ProfileFromPngChunks(srgb, 0.45455, false).empty());
  EXPECT_TRUE(ProfileFromPngChunks(srgb, 0, false).empty());
  EXPECT_FALSE(ProfileFromPngChunks(nullptr, 1.0, true).empty());  // linear grey
  const double wide[8] = {0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
  EXPECT_FALSE(ProfileFromPngChunks(wide, 0.45455, false).empty());
}

}  // namespace
}  // namespace mondoray
