#include <gtest/gtest.h>

#include <cstring>

#include "engine/errors.h"
#include "imagefiles/image_io.h"
#include "imagefiles/le_bytes.h"
#include "test_support.h"

namespace mondoray {
namespace {

// A BMP file with a 40-byte (or larger/core) header; masks go after a 40-byte header or into a
// bigger one; rows are given as stored.
struct BmpSpec {
  uint32_t headerSize = 40;
  int32_t width = 0, height = 0;
  uint16_t bitCount = 8;
  uint32_t compression = 0;
  std::vector<Rgb> table;
  std::vector<uint32_t> masks;
  std::vector<uint8_t> pixels;
};

std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
  const bool core = s.headerSize == 12;
  const size_t entry = core ? 3 : 4;
  const size_t masksAfter = s.headerSize == 40 ? s.masks.size() * 4 : 0;
  std::vector<uint8_t> f(14 + s.headerSize + masksAfter + s.table.size() * entry, 0);
  f[0] = 'B';
  f[1] = 'M';
  uint8_t* h = &f[14];
  PutLE32(h, s.headerSize);
  if (core) {
    PutLE16(h + 4, static_cast<uint16_t>(s.width));
    PutLE16(h + 6, static_cast<uint16_t>(s.height));
    PutLE16(h + 8, 1);
    PutLE16(h + 10, s.bitCount);
  } else {
    PutLE32(h + 4, static_cast<uint32_t>(s.width));
    PutLE32(h + 8, static_cast<uint32_t>(s.height));
    PutLE16(h + 12, 1);
    PutLE16(h + 14, s.bitCount);
    PutLE32(h + 16, s.compression);
    PutLE32(h + 32, static_cast<uint32_t>(s.table.size()));
    for (size_t i = 0; i < s.masks.size(); ++i) PutLE32(h + 40 + 4 * i, s.masks[i]);
  }
  uint8_t* t = h + s.headerSize + masksAfter;
  for (size_t i = 0; i < s.table.size(); ++i) {
    t[i * entry] = s.table[i].b;
    t[i * entry + 1] = s.table[i].g;
    t[i * entry + 2] = s.table[i].r;
  }
  PutLE32(&f[10], static_cast<uint32_t>(f.size()));
  f.insert(f.end(), s.pixels.begin(), s.pixels.end());
  PutLE32(&f[2], static_cast<uint32_t>(f.size()));
  return f;
}

Bitmap Decode(const std::vector<uint8_t>& bytes, FileInfo* params = nullptr) {
  Bitmap image;
  FileInfo own;
  LoadFromMemory(bytes, "test.bmp", image, params ? *params : own);
  return image;
}

std::string DecodeError(const std::vector<uint8_t>& bytes) {
  try {
    Decode(bytes);
  } catch (const ImageFileError& e) {
    return e.what();
  }
  return "loaded";
}

const Rgb kRed{0, 0, 255}, kGreen{0, 255, 0}, kBlue{255, 0, 0}, kBlack{0, 0, 0}, kWhite{255, 255, 255};

TEST(Bmp, PaletteDepthsAndRowOrders) {
  // 3 x 2 at 4 bits, bottom-up: the stored first row is the picture's bottom row.
  BmpSpec s;
  s.width = 3;
  s.height = 2;
  s.bitCount = 4;
  s.table = {kRed, kGreen, kBlue};
  s.pixels = {0x01, 0x20, 0, 0, /* top: */ 0x22, 0x10, 0, 0};
  Bitmap image = Decode(MakeBmp(s));
  ASSERT_EQ(image.Format(), PixelFormat::Palette8);
  EXPECT_EQ(image.GetScanLine(0)[0], 2);
  EXPECT_EQ(image.GetScanLine(0)[2], 1);
  EXPECT_EQ(image.GetScanLine(1)[1], 1);
  EXPECT_EQ(image.GetScanLine(1)[2], 2);
  EXPECT_EQ(image.GetPalette(2), kBlue);

  // The same rows stored top-down give the same picture.
  s.height = -2;
  s.pixels = {0x22, 0x10, 0, 0, 0x01, 0x20, 0, 0};
  EXPECT_TRUE(test::SamePixels(Decode(MakeBmp(s)), image));

  // The oldest header with 3-byte table entries.
  BmpSpec core;
  core.headerSize = 12;
  core.width = 2;
  core.height = 1;
  core.bitCount = 1;
  core.table = {kRed, kBlue};
  core.pixels = {0x40, 0, 0, 0};
  Bitmap c = Decode(MakeBmp(core));
  ASSERT_EQ(c.Format(), PixelFormat::Palette8);
  EXPECT_EQ(c.GetScanLine(0)[0], 0);
  EXPECT_EQ(c.GetScanLine(0)[1], 1);
  EXPECT_EQ(c.GetPalette(1), kBlue);
}

TEST(Bmp, BlackAndWhiteTablesGiveOneBitGreyInEitherOrder) {
  BmpSpec s;
  s.width = 10;
  s.height = 1;
  s.bitCount = 1;
  s.table = {kWhite, kBlack};  // index 1 is black here
  s.pixels = {0x80, 0x40, 0, 0};
  Bitmap image = Decode(MakeBmp(s));
  ASSERT_EQ(image.Format(), PixelFormat::Bilevel);
  EXPECT_FALSE(GetBit(image.GetScanLine(0), 0));  // black
  EXPECT_TRUE(GetBit(image.GetScanLine(0), 1));
  EXPECT_FALSE(GetBit(image.GetScanLine(0), 9));
}

TEST(Bmp, RunLengthCodesWithMovesAndLiterals) {
  // 6 x 3 RLE8: row 0 (bottom) = run of 3 x 7, literal 1 2 3 (padded); row 1 skipped by a move
  // down one line and right 4; then 2 x 9 on the top row.
  BmpSpec s;
  s.width = 6;
  s.height = 3;
  s.bitCount = 8;
  s.compression = 1;
  s.table = std::vector<Rgb>(10, kRed);
  s.pixels = {3, 7, 0, 3, 1, 2, 3, 0, 0, 0, /* move */ 0, 2, 4, 1, 2, 9, 0, 1};
  Bitmap image = Decode(MakeBmp(s));
  const uint8_t bottom[6] = {7, 7, 7, 1, 2, 3}, top[6] = {0, 0, 0, 0, 9, 9};
  EXPECT_EQ(std::memcmp(image.GetScanLine(2), bottom, 6), 0);
  EXPECT_EQ(std::memcmp(image.GetScanLine(0), top, 6), 0);
  EXPECT_EQ(image.GetScanLine(1)[5], 0);

  // RLE4: a run alternates the two nibbles; a literal of 3 pixels takes 2 bytes.
  s.bitCount = 4;
  s.compression = 2;
  s.height = 1;
  s.pixels = {3, 0x12, 0, 3, 0x45, 0x60, 0, 0, 0, 1};
  Bitmap four = Decode(MakeBmp(s));
  const uint8_t row[6] = {1, 2, 1, 4, 5, 6};
  EXPECT_EQ(std::memcmp(four.GetScanLine(0), row, 6), 0);

  // Data ending before the picture does is an error, not a half picture.
  s.pixels = {3, 0x12};
  EXPECT_NE(DecodeError(MakeBmp(s)).find("test.bmp: the pixel data is truncated"), std::string::npos);
}

TEST(Bmp, BitFieldsScaleEachChannelAndCarryAlpha) {
  // 16-bit 5-6-5 after a 40-byte header.
  BmpSpec s;
  s.width = 2;
  s.height = 1;
  s.bitCount = 16;
  s.compression = 3;
  s.masks = {0xF800, 0x07E0, 0x001F};
  s.pixels = {0x00, 0xF8, 0x20, 0x00};  // pure red; green level 1 of 63
  Bitmap image = Decode(MakeBmp(s));
  ASSERT_EQ(image.Format(), PixelFormat::Rgb24);
  EXPECT_EQ(image.RGBRow(0)[0], kRed);
  EXPECT_EQ(image.RGBRow(0)[1], (Rgb{0, 4, 0}));
  EXPECT_FALSE(image.HasAlphaChannel());

  // 32 bits with an alpha mask in a version-5 header.
  BmpSpec v5;
  v5.headerSize = 124;
  v5.width = 2;
  v5.height = 1;
  v5.bitCount = 32;
  v5.compression = 3;
  v5.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  v5.pixels = {10, 20, 30, 128, 40, 50, 60, 255};
  Bitmap alpha = Decode(MakeBmp(v5));
  EXPECT_EQ(alpha.RGBRow(0)[1], (Rgb{40, 50, 60}));
  ASSERT_TRUE(alpha.HasAlphaChannel());
  EXPECT_EQ(alpha.AlphaChannel().GetScanLine(0)[0], 128);

  // An alpha mask over all-zero bits means an opaque picture.
  v5.pixels = {10, 20, 30, 0, 40, 50, 60, 0};
  EXPECT_FALSE(Decode(MakeBmp(v5)).HasAlphaChannel());
}

TEST(Bmp, WrittenFilesReadBackIdentically) {
  test::ScratchDir dir;
  auto pattern = [](int x, int y) { return Rgb{uint8_t(x * 31), uint8_t(y * 47), uint8_t(x * y * 5)}; };
  for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Grey8, PixelFormat::Bilevel, PixelFormat::Palette8}) {
    Bitmap image, again;
    test::MakeRGB(image, 13, 5, pattern);  // odd width: every row padded
    if (format == PixelFormat::Palette8) {
      image.SetPixelFormat(PixelFormat::Grey8);
      // PixelFormat::Grey8 rows are indices; give them a non-grey table.
      Bitmap palette;
      palette.Allocate(13, 5, PixelFormat::Palette8);
      for (int y = 0; y < 5; ++y) std::memcpy(palette.GetScanLine(y), image.GetScanLine(y), 13);
      for (int i = 0; i < 256; ++i) palette.SetPalette(i, Rgb{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
      image = std::move(palette);
    } else if (format == PixelFormat::Bilevel) {
      image.Allocate(13, 5, PixelFormat::Bilevel);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x) SetBit(image.GetScanLine(y), x, (x + y) % 3 == 0);
    } else {
      image.SetPixelFormat(format);
    }
    FileInfo params;
    params.dpiX = 300;
    params.dpiY = 150;
    SaveToFile(dir.Path("out.bmp"), image, params, WriteOptions{});
    FileInfo read;
    LoadFromFileAuto(dir.Path("out.bmp"), again, read);
    EXPECT_TRUE(test::SamePixels(image, again)) << PixelFormatName(format);
    EXPECT_EQ(read.dpiX, 300);
    EXPECT_EQ(read.dpiY, 150);
  }

  // Other formats go through a 24-bit copy.
  Bitmap wide, again;
  FileInfo params;
  test::MakeRGB(wide, 4, 3, pattern);
  wide.SetPixelFormat(PixelFormat::Rgb48);
  SaveToFile(dir.Path("wide.bmp"), wide, params, WriteOptions{});
  LoadFromFileAuto(dir.Path("wide.bmp"), again, params);
  wide.SetPixelFormat(PixelFormat::Rgb24);
  EXPECT_TRUE(test::SamePixels(wide, again));
}

TEST(Bmp, HostileHeadersAreRefusedWithTheCause) {
  BmpSpec s;
  s.width = 100000;
  s.height = 100000;
  s.bitCount = 24;
  s.pixels = std::vector<uint8_t>(64, 0);
  EXPECT_NE(DecodeError(MakeBmp(s)).find("the image is 100000 x 100000 pixels (10000.0 megapixels), above the limit"),
            std::string::npos);

  s.width = 100;
  s.height = 100;
  EXPECT_EQ(DecodeError(MakeBmp(s)), "test.bmp: the pixel data is truncated");

  s.bitCount = 7;
  EXPECT_EQ(DecodeError(MakeBmp(s)), "test.bmp: unsupported bitmap depth of 7 bits per pixel");

  s.bitCount = 24;
  s.compression = 1;
  EXPECT_EQ(DecodeError(MakeBmp(s)), "test.bmp: unsupported bitmap compression 1 at 24 bits per pixel");

  std::vector<uint8_t> headerOnly = MakeBmp(s);
  headerOnly.resize(20);
  EXPECT_EQ(DecodeError(headerOnly), "test.bmp: the bitmap header is truncated");
}

}  // namespace
}  // namespace mondoray
