/*
 * Assembles icon files in memory, a directory followed by DIB or PNG images. The tests check that
 * the reader takes the largest entry and turns the AND mask or the 32-bit fourth byte into alpha.
 * A directory entry that runs past the file must be refused.
 */
#include <gtest/gtest.h>

#include "engine/errors.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/image_io.h"
#include "imagefiles/le_bytes.h"
#include "test_support.h"

namespace mondoray {
namespace {


// An icon file of the given images; each entry states its size and bit count.
struct Entry {
  int width, height, bitCount;
  std::vector<uint8_t> data;
};
// Lays out the 6-byte header (reserved, type 1, count) and one 16-byte entry per image, then
// appends the images. Each offset is the file size just before its image is added, so the data
// follows the directory in entry order.
std::vector<uint8_t> MakeIco(const std::vector<Entry>& entries) {
  std::vector<uint8_t> f(6 + 16 * entries.size(), 0);
  PutLE16(&f[2], 1);
  PutLE16(&f[4], static_cast<uint16_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    uint8_t* e = &f[6 + 16 * i];
    // Width and height are single bytes; the planes field at offset 4 stays zero.
    e[0] = static_cast<uint8_t>(entries[i].width);
    e[1] = static_cast<uint8_t>(entries[i].height);
    PutLE16(e + 6, static_cast<uint16_t>(entries[i].bitCount));
    PutLE32(e + 8, static_cast<uint32_t>(entries[i].data.size()));
    PutLE32(e + 12, static_cast<uint32_t>(f.size()));
    f.insert(f.end(), entries[i].data.begin(), entries[i].data.end());
  }
  return f;
}

// A 32-bit icon bitmap (header height doubled) of 2 x 2 BGRA pixels and an empty AND mask.
std::vector<uint8_t> Dib32(const std::vector<uint8_t>& bgraBottomUp) {
  std::vector<uint8_t> d(40, 0);
  PutLE32(&d[0], 40);
  // Height 4 is twice the 2-pixel height, covering the colour rows and the AND mask stored after
  // them.
  PutLE32(&d[4], 2);
  PutLE32(&d[8], 4);
  PutLE16(&d[12], 1);
  PutLE16(&d[14], 32);
  d.insert(d.end(), bgraBottomUp.begin(), bgraBottomUp.end());
  d.insert(d.end(), 8, 0);  // AND mask: 2 rows of 4 bytes
  return d;
}

TEST(Ico, TakesTheLargestImageWithItsMaskAsAlpha) {
  // The sample holds 32 x 32 and 16 x 16 at 4 bits with AND masks.
  Bitmap icon = test::LoadImage(test::SamplePath("ico_4bit_horse_2entries.ico"));
  ASSERT_EQ(icon.Width(), 32);
  ASSERT_EQ(icon.Format(), PixelFormat::Palette8);
  ASSERT_TRUE(icon.HasAlphaChannel());
  int clear = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) clear += icon.AlphaChannel().GetScanLine(y)[x] == 0;
  EXPECT_GT(clear, 0);
  EXPECT_LT(clear, 32 * 32);
}

TEST(Ico, PngInsideAndThirtyTwoBitAlpha) {
  test::ScratchDir dir;
  Bitmap big;
  test::MakeRGB(big, 48, 48, [](int x, int y) { return Rgb{uint8_t(x), uint8_t(y), 200}; });
  SaveToFile(dir.Path("big.png"), big, FileInfo{}, WriteOptions{});
  std::vector<uint8_t> png = ReadWholeFile(dir.Path("big.png"));
  // Rows are bottom-up, so the last eight bytes are the top row, whose alpha bytes are 0 and 128.
  const std::vector<uint8_t> small = Dib32({1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 0, 10, 11, 12, 128});

  Bitmap image;
  FileInfo params;
  // Of the two entries, the 48 x 48 one is chosen, and its PNG data is decoded as a PNG.
  LoadFromMemory(MakeIco({{2, 2, 32, small}, {48, 48, 32, png}}), "two.ico", image, params);
  EXPECT_TRUE(test::SamePixels(image, big));
  EXPECT_EQ(params.fileType, "ICO");

  LoadFromMemory(MakeIco({{2, 2, 32, small}}), "one.ico", image, params);
  ASSERT_EQ(image.Format(), PixelFormat::Rgb24);
  EXPECT_EQ(image.RGBRow(0)[1], (Rgb{10, 11, 12}));  // top row is stored last
  ASSERT_TRUE(image.HasAlphaChannel());
  EXPECT_EQ(image.AlphaChannel().GetScanLine(0)[0], 0);
  EXPECT_EQ(image.AlphaChannel().GetScanLine(0)[1], 128);
  // The bottom row's first pixel has alpha byte 255; the zeroed AND mask hides nothing.
  EXPECT_EQ(image.AlphaChannel().GetScanLine(1)[0], 255);
}

TEST(Ico, BrokenDirectoriesGiveAClearError) {
  std::vector<uint8_t> ico = MakeIco({{2, 2, 32, Dib32(std::vector<uint8_t>(16, 0))}});
  PutLE32(&ico[6 + 8], 100000);  // entry reaches past the file
  Bitmap image;
  FileInfo params;
  try {
    LoadFromMemory(ico, "bad.ico", image, params);
    FAIL() << "loaded";
  } catch (const ImageFileError& e) {
    EXPECT_STREQ(e.what(), "bad.ico: the icon holds no complete image");
  }
}

}  // namespace
}  // namespace mondoray
