/*
 * Checks the PNG codec on samples and on bitmaps made in the test. Each sample must load with its
 * size, pixel format and alpha, then survive a save and reload unchanged. Each of four layouts
 * with one partial alpha value must write and read back exactly. Broken, empty, missing and
 * oversized files must throw ImageFileError naming the file and leave the bitmap empty. WriteBytes
 * and LoadError are the helpers the error tests share.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>

#include "engine/errors.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {

struct SampleCase {
  const char* file;
  int width, height;
  PixelFormat format;
  bool alpha;
};

class PngSample : public testing::TestWithParam<SampleCase> {};

TEST_P(PngSample, LoadsWithItsSizeAndFormatAndSurvivesARoundTrip) {
  const SampleCase& c = GetParam();
  Bitmap image, again;
  FileInfo params;
  LoadFromFileAuto(test::SamplePath(c.file), image, params);
  EXPECT_EQ(params.fileType, "PNG");
  EXPECT_EQ(image.Width(), c.width);
  EXPECT_EQ(image.Height(), c.height);
  EXPECT_EQ(image.Format(), c.format);
  EXPECT_EQ(image.HasAlphaChannel(), c.alpha);

  test::ScratchDir dir;
  // The FileInfo from the load is handed back to the save, then overwritten by the second load.
  SaveToFile(dir.Path("again.png"), image, params, WriteOptions{});
  LoadFromFileAuto(dir.Path("again.png"), again, params);
  EXPECT_TRUE(test::SamePixels(image, again));
}

INSTANTIATE_TEST_SUITE_P(Samples, PngSample,
                         testing::Values(SampleCase{"coffee_600x400.png", 600, 400, PixelFormat::Rgb24, false},
                                         SampleCase{"png_rgba_riaphotographs_500x500.png", 500, 500, PixelFormat::Rgb24, true},
                                         SampleCase{"png16_gray_basn0g16_32x32.png", 32, 32, PixelFormat::Grey16, false},
                                         SampleCase{"png_palette_nikon_d7100_64x64.png", 64, 64, PixelFormat::Palette8, false},
                                         SampleCase{"png_1bit_gray_snake_600x450.png", 600, 450, PixelFormat::Bilevel, false}));

TEST(Png, WritesAndReadsEveryLayoutExactly) {
  test::ScratchDir dir;
  for (PixelFormat format : {PixelFormat::Grey8, PixelFormat::Grey16, PixelFormat::Rgb24, PixelFormat::Rgb48}) {
    Bitmap image, again;
    test::MakeRGB(image, 7, 5, [](int x, int y) { return Rgb{uint8_t(x * 37), uint8_t(y * 51), uint8_t(x * y)}; });
    image.SetPixelFormat(format);
    if (format == PixelFormat::Rgb48) reinterpret_cast<Rgb48*>(image.GetScanLine(2))[3].g = 0x1234;  // not a multiple of 257
    // One alpha sample of 17 at (6, 4), neither 0 nor 255, gives the round trip a real alpha value
    // to carry.
    image.AlphaChannel().GetScanLine(4)[6] = 17;
    image.AlphaChannel().SetFull(false);
    FileInfo params;
    SaveToFile(dir.Path("layout.png"), image, params, WriteOptions{});
    LoadFromFileAuto(dir.Path("layout.png"), again, params);
    if (format == PixelFormat::Grey16 || format == PixelFormat::Rgb48) {
      // 16-bit alpha is stored at 8-bit precision scaled by 257, which reads back exactly.
      EXPECT_EQ(again.AlphaChannel().GetScanLine(4)[6], 17);
      // Alpha is checked alone above and then removed from both bitmaps, so SamePixels compares
      // colour only for the 16-bit layouts.
      again.RemoveAlphaChannel();
      image.RemoveAlphaChannel();
    }
    EXPECT_TRUE(test::SamePixels(image, again)) << PixelFormatName(format);
  }
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  // Binary mode writes the bytes unchanged; an empty vector makes an empty file, which the
  // empty-file case relies on.
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string LoadError(const std::string& path) {
  Bitmap image;
  FileInfo params;
  try {
    LoadFromFileAuto(path, image, params);
  } catch (const ImageFileError& e) {
    // A failed load must leave nothing behind in the bitmap.
    EXPECT_TRUE(image.IsEmpty());
    return e.what();
  }
  return "loaded";
}

TEST(Png, BrokenFilesGiveAClearErrorNamingTheFile) {
  test::ScratchDir dir;
  std::vector<uint8_t> good = ReadWholeFile(test::SamplePath("png_palette_nikon_d7100_64x64.png"));

  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  WriteBytes(dir.Path("truncated.png"), truncated);
  EXPECT_NE(LoadError(dir.Path("truncated.png")).find("truncated.png: "), std::string::npos);

  std::vector<uint8_t> corrupt = good;
  // Every seventh byte from offset 200 is flipped with 0x5A; the signature and the first chunks
  // stay intact, so the damage is met past the header.
  for (size_t i = 200; i < corrupt.size(); i += 7) corrupt[i] ^= 0x5A;
  WriteBytes(dir.Path("corrupt.png"), corrupt);
  EXPECT_NE(LoadError(dir.Path("corrupt.png")).find("corrupt.png: "), std::string::npos);

  WriteBytes(dir.Path("empty.png"), {});
  EXPECT_EQ(LoadError(dir.Path("empty.png")), dir.Path("empty.png") + ": the file is empty");

  // missing.png is never written, so the open itself fails.
  EXPECT_NE(LoadError(dir.Path("missing.png")).find("cannot open the file"), std::string::npos);
}

TEST(Png, HugeDimensionsAreRefusedBeforeAllocating) {
  test::ScratchDir dir;
  std::vector<uint8_t> png = ReadWholeFile(test::SamplePath("png16_gray_basn0g16_32x32.png"));
  // IHDR width and height at offsets 16 and 20, big-endian: 100000 x 100000, with a valid CRC.
  const uint8_t size[4] = {0x00, 0x01, 0x86, 0xA0};
  std::copy(size, size + 4, png.begin() + 16);
  std::copy(size, size + 4, png.begin() + 20);
  // The CRC covers the chunk type and the 13 IHDR data bytes (4 + 13 = 17 from offset 12) and is
  // stored big-endian at offsets 29 to 32, so the chunk stays valid and only the size is at fault.
  const uLong crc = crc32(0, png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  WriteBytes(dir.Path("huge.png"), png);
  std::string error = LoadError(dir.Path("huge.png"));
  // 100000 x 100000 is 10^10 pixels, printed as 10000.0 megapixels; the error must come from the
  // header check, before any buffer of that size is asked for.
  EXPECT_NE(error.find("huge.png: the image is 100000 x 100000 pixels (10000.0 megapixels), above the limit of 256.0"),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace mondoray
