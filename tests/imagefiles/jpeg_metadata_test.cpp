// EXIF through the JPEG reader and writer: what a camera file brings, what a save keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string_view>

#include "engine/parallel_rows.h"
#include "imagefiles/exif_block.h"
#include "imagefiles/exif_thumbnail.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/image_io.h"
#include "imagefiles/jpeg_codec.h"
#include "test_support.h"

namespace mondoray {
namespace {

struct Loaded {
  Bitmap bitmap;
  FileInfo params;
};

Loaded Load(const std::string& path) {
  Loaded loaded;
  LoadFromFileAuto(path, loaded.bitmap, loaded.params);
  return loaded;
}

bool Contains(const std::vector<uint8_t>& bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

int MeanOf(const Bitmap& bitmap) {
  long sum = 0;
  const int samples = bitmap.Width() * bitmap.BitCount() / 8;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int i = 0; i < samples; ++i) sum += bitmap.GetScanLine(y)[i];
  return static_cast<int>(sum / (static_cast<long>(samples) * bitmap.Height()));
}

TEST(JpegExifTest, ReadsTheBlockAndItsThumbnailAndTurnsThePixelsUpright) {
  struct Case {
    const char* file;
    int width, height;
    int thumbWidth, thumbHeight;  // 0 x 0: no thumbnail
  } cases[] = {
      {"canon_s40_480x360.jpg", 480, 360, 160, 120},
      {"panasonic_gf1_640x428_orient6.jpg", 428, 640, 120, 160},  // stored 640 x 428, orientation 6
      {"orient8_text_right.jpg", 480, 640, 0, 0},                 // stored 640 x 480, orientation 8
  };
  for (const Case& c : cases) {
    Loaded loaded = Load(test::SamplePath(c.file));
    EXPECT_EQ(loaded.bitmap.Width(), c.width) << c.file;
    EXPECT_EQ(loaded.bitmap.Height(), c.height) << c.file;
    EXPECT_TRUE(loaded.params.hasExif) << c.file;
    ASSERT_GE(loaded.params.exifData.size(), 8u) << c.file;
    const std::string order(loaded.params.exifData.begin(), loaded.params.exifData.begin() + 2);
    EXPECT_TRUE(order == "II" || order == "MM") << c.file;  // the TIFF structure, without "Exif\0\0"
    EXPECT_EQ(loaded.params.exifThumbnail.Width(), c.thumbWidth) << c.file;
    EXPECT_EQ(loaded.params.exifThumbnail.Height(), c.thumbHeight) << c.file;
  }
}

TEST(JpegExifTest, QuarterTurnsGoTheWayTheTagSays) {
  if (!test::HaveProgram("djpeg")) GTEST_SKIP() << "djpeg is not installed";
  test::ScratchDir dir;
  struct Case {
    const char* file;
    // Where the upright picture's corners (top-left, top-right, bottom-left) come from.
    int fromX[3], fromY[3];
  } cases[] = {
      // 6, a quarter turn clockwise: the stored left column becomes the top row.
      {"panasonic_gf1_640x428_orient6.jpg", {0, 0, 639}, {427, 0, 427}},
      // 8, anticlockwise: the stored right column becomes the top row.
      {"orient8_text_right.jpg", {639, 639, 0}, {0, 479, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(test::RunProgram({"djpeg", "-pnm", "-outfile", dir.Path("s.pnm"), test::SamplePath(c.file)}).exitCode, 0);
    std::ifstream in(dir.Path("s.pnm"), std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxValue = 0;
    in >> magic >> w >> h >> maxValue;
    in.get();
    const int channels = magic == "P5" ? 1 : 3;
    std::vector<char> stored(static_cast<size_t>(w) * h * channels);
    in.read(stored.data(), static_cast<std::streamsize>(stored.size()));

    Loaded loaded = Load(test::SamplePath(c.file));
    const int W = loaded.bitmap.Width(), H = loaded.bitmap.Height();
    const int toX[3] = {0, W - 1, 0}, toY[3] = {0, 0, H - 1};
    for (int i = 0; i < 3; ++i) {
      // djpeg writes red first, the bitmap blue first; compare the green (or grey) sample.
      const int sample = channels == 1 ? 0 : 1;
      const uint8_t expected = static_cast<uint8_t>(stored[(static_cast<size_t>(c.fromY[i]) * w + c.fromX[i]) * channels + sample]);
      EXPECT_EQ(loaded.bitmap.GetScanLine(toY[i])[toX[i] * channels + sample], expected) << c.file << " corner " << i;
    }
  }
}

TEST(JpegExifTest, SaveKeepsTheBlockWithOrientationOneAndTheNewThumbnail) {
  test::ScratchDir dir;
  Loaded source = Load(test::SamplePath("panasonic_gf1_640x428_orient6.jpg"));
  test::MakeGray(source.params.exifThumbnail, 120, 160, [](int, int) { return uint8_t{0}; });
  SaveToFile(dir.Path("out.jpg"), source.bitmap, source.params, WriteOptions{});

  Loaded saved = Load(dir.Path("out.jpg"));
  EXPECT_EQ(saved.bitmap.Width(), 428);  // not turned a second time
  EXPECT_EQ(saved.bitmap.Height(), 640);
  ASSERT_TRUE(saved.params.hasExif);
  EXPECT_EQ(ReadExifBlock(saved.params.exifData)->orientation, 1);
  EXPECT_TRUE(Contains(saved.params.exifData, "Panasonic"));  // the camera's tags stay
  EXPECT_TRUE(Contains(saved.params.exifData, "DMC-GF1"));
  ASSERT_EQ(saved.params.exifThumbnail.Width(), 120);
  EXPECT_EQ(saved.params.exifThumbnail.Height(), 160);
  EXPECT_LT(MeanOf(saved.params.exifThumbnail), 8);  // the new black thumbnail, not the old photo
}

TEST(JpegExifTest, SaveWithAThumbnailRefreshGivesTheBytesOfTheOnePassEncoding) {
  // The pixels are encoded apart from the EXIF block, which is spliced in afterwards.
  test::ScratchDir dir;
  for (int threads : {1, 2}) {
    ScopedWorkerThreads limit(threads);
    Loaded source = Load(test::SamplePath("canon_s40_480x360.jpg"));
    source.params.dpiX = source.params.dpiY = 300;
    const std::string path = dir.Path("out" + std::to_string(threads) + ".jpg");
    SaveToFile(path, source.bitmap, source.params, WriteOptions{}, [&](FileInfo& params) { UpdateEXIFThumbnail(params, source.bitmap, 160, -1, ResampleFilter::Triangle); });

    const std::vector<uint8_t> written = ReadWholeFile(path);
    const Loaded saved = Load(path);
    ASSERT_TRUE(saved.params.hasExif);
    EXPECT_EQ(written, EncodeJpeg(source.bitmap, WriteOptions{}.jpegQuality, 300, 300, saved.params.exifData))
        << threads << " threads";
  }
}

TEST(JpegExifTest, WhatTheFlagAndTheThumbnailDecide) {
  test::ScratchDir dir;
  Loaded withoutFlag = Load(test::SamplePath("canon_s40_480x360.jpg"));
  withoutFlag.params.hasExif = false;
  SaveToFile(dir.Path("a.jpg"), withoutFlag.bitmap, withoutFlag.params, WriteOptions{});
  EXPECT_FALSE(Contains(ReadWholeFile(dir.Path("a.jpg")), std::string_view("Exif\0\0", 6)));
  EXPECT_FALSE(Load(dir.Path("a.jpg")).params.hasExif);

  Loaded withoutThumbnail = Load(test::SamplePath("canon_s40_480x360.jpg"));
  withoutThumbnail.params.exifThumbnail.FreeImage();
  SaveToFile(dir.Path("b.jpg"), withoutThumbnail.bitmap, withoutThumbnail.params, WriteOptions{});
  Loaded b = Load(dir.Path("b.jpg"));
  EXPECT_TRUE(b.params.hasExif);
  EXPECT_TRUE(b.params.exifThumbnail.IsEmpty());
  EXPECT_TRUE(Contains(b.params.exifData, "Canon"));
}

// A little-endian TIFF structure with one image directory holding an ImageDescription.
std::vector<uint8_t> TiffWithDescription(const std::string& text) {
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x0E, 0x01, 2, 0};
  const uint32_t count = static_cast<uint32_t>(text.size() + 1), offset = 26;
  for (uint32_t v : {count, offset})
    for (int i = 0; i < 4; ++i) tiff.push_back(static_cast<uint8_t>(v >> (8 * i)));
  tiff.insert(tiff.end(), 4, 0);  // no next directory
  tiff.insert(tiff.end(), text.begin(), text.end());
  tiff.push_back(0);
  return tiff;
}

TEST(JpegExifTest, DamagedOrCrowdedBlocksNeverCostThePicture) {
  Bitmap image;
  test::MakeRGB(image, 32, 24, [](int x, int y) { return Rgb{static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 9), 90}; });

  // A block that is no TIFF structure: the picture loads, without EXIF.
  const std::vector<uint8_t> garbage = {'X', 'Y', 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Loaded damaged;
  LoadFromMemory(EncodeJpeg(image, 90, 0, 0, garbage), "damaged.jpg", damaged.bitmap, damaged.params);
  EXPECT_EQ(damaged.bitmap.Width(), 32);
  EXPECT_FALSE(damaged.params.hasExif);
  EXPECT_TRUE(damaged.params.exifData.empty());

  // A block that would overflow its segment with the thumbnail is cut down to fit, not refused.
  test::ScratchDir dir;
  FileInfo params;
  params.hasExif = true;
  params.exifData = TiffWithDescription("kept:" + std::string(64000, 'd'));
  test::MakeRGB(params.exifThumbnail, 160, 120, [](int x, int y) {
    return Rgb{static_cast<uint8_t>(x * 31 ^ y * 17), static_cast<uint8_t>(x * y), static_cast<uint8_t>(x + y * 3)};
  });
  SaveToFile(dir.Path("crowded.jpg"), image, params, WriteOptions{});
  Loaded crowded = Load(dir.Path("crowded.jpg"));
  EXPECT_TRUE(crowded.params.hasExif);
  EXPECT_EQ(crowded.bitmap.Width(), 32);

  // A thumbnail larger than a segment on its own (noise) is left out; the block stays.
  params.exifData = TiffWithDescription("kept");
  uint32_t noise = 1;
  test::MakeRGB(params.exifThumbnail, 160, 640, [&](int, int) {
    noise = noise * 1664525 + 1013904223;
    return Rgb{static_cast<uint8_t>(noise >> 24), static_cast<uint8_t>(noise >> 16), static_cast<uint8_t>(noise >> 8)};
  });
  ASSERT_GT(EncodeJpeg(params.exifThumbnail, 90).size(), size_t{65535});
  SaveToFile(dir.Path("noisy.jpg"), image, params, WriteOptions{});
  Loaded noisy = Load(dir.Path("noisy.jpg"));
  EXPECT_TRUE(Contains(noisy.params.exifData, "kept"));
  EXPECT_TRUE(noisy.params.exifThumbnail.IsEmpty());
}

}  // namespace
}  // namespace mondoray
