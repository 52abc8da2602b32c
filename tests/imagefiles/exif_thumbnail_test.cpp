/*
 * Exercises UpdateEXIFThumbnail, which replaces the FileInfo thumbnail with a reduced copy of the
 * current image, and the JPEG writer that stores that thumbnail. The cases pin the size rule: the
 * width is 160 and the height scales to match, unless that height would pass 640. In that case the
 * height is capped and the width shrinks instead. An empty image leaves the old thumbnail in
 * place.
 */
#include "imagefiles/exif_thumbnail.h"

#include <gtest/gtest.h>

#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {

TEST(EXIFThumbnail, IsA160PixelWideCopyOfTheCurrentImageNoTallerThan640) {
  struct Case {
    int width, height, thumbWidth, thumbHeight;
  };
  // Example: 100 x 401 would become 160 x 641.6, which is over 640, so the height is capped and
  // the width becomes 100 * 640 / 401 = 159.6, kept as 159. A side never drops below 1, as 10000 x
  // 40 gives 160 x 1.
  for (Case c : {Case{4000, 3000, 160, 120}, Case{3000, 4000, 160, 213}, Case{100, 50, 160, 80}, Case{10000, 40, 160, 1},
                 Case{100, 400, 160, 640}, Case{100, 401, 159, 640}, Case{1, 16000, 1, 640}, Case{16000, 1, 160, 1}}) {
    Bitmap image;
    test::MakeGray(image, c.width, c.height, [](int x, int y) { return static_cast<uint8_t>(x ^ y); });
    FileInfo params;
    test::MakeRGB(params.exifThumbnail, 160, 120, [](int, int) { return Rgb{0, 0, 255}; });  // the camera's colour preview
    UpdateEXIFThumbnail(params, image, kExifThumbnailWidth, kExifThumbnailMaxHeight, ResampleFilter::Triangle);
    EXPECT_EQ(params.exifThumbnail.Width(), c.thumbWidth) << c.width << "x" << c.height;
    EXPECT_EQ(params.exifThumbnail.Height(), c.thumbHeight) << c.width << "x" << c.height;
    // The thumbnail takes the image's Grey8 format, not the Rgb24 format of the blue preview it
    // replaces.
    EXPECT_EQ(params.exifThumbnail.Format(), PixelFormat::Grey8);
    EXPECT_EQ(image.Width(), c.width);
  }
}

TEST(EXIFThumbnail, EmptyImageLeavesTheThumbnail) {
  FileInfo params;
  test::MakeGray(params.exifThumbnail, 3, 2, [](int, int) { return 7; });
  Bitmap empty;
  UpdateEXIFThumbnail(params, empty, kExifThumbnailWidth, kExifThumbnailMaxHeight, ResampleFilter::Triangle);
  EXPECT_EQ(params.exifThumbnail.Width(), 3);
  EXPECT_EQ(params.exifThumbnail.GetScanLine(1)[2], 7);
}

TEST(EXIFThumbnail, TheJpegWriterStoresTheRefreshedThumbnail) {
  // A camera JPEG with a colour preview, turned grey: the saved file's thumbnail is the grey image.
  Bitmap image;
  FileInfo params;
  LoadFromFileAuto(test::SamplePath("canon_s40_480x360.jpg"), image, params);
  ASSERT_TRUE(params.hasExif);
  ASSERT_EQ(params.exifThumbnail.Format(), PixelFormat::Rgb24);
  image.SetPixelFormat(PixelFormat::Grey8);
  UpdateEXIFThumbnail(params, image, kExifThumbnailWidth, kExifThumbnailMaxHeight, ResampleFilter::Triangle);

  test::ScratchDir dir;
  SaveToFile(dir.Path("grey.jpg"), image, params, WriteOptions{});
  Bitmap saved;
  FileInfo savedParams;
  LoadFromFileAuto(dir.Path("grey.jpg"), saved, savedParams);
  EXPECT_EQ(savedParams.exifThumbnail.Width(), 160);
  EXPECT_EQ(savedParams.exifThumbnail.Height(), 120);
  EXPECT_EQ(savedParams.exifThumbnail.Format(), PixelFormat::Grey8);
}

}  // namespace
}  // namespace mondoray
