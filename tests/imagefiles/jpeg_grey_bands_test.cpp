#include "imagefiles/jpeg_grey_bands.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/cancel.h"
#include "engine/parallel_rows.h"
#include "imagefiles/image_io.h"
#include "imagefiles/jpeg_codec.h"
#include "test_support.h"

namespace mondoray {
namespace {

// libjpeg's own bytes for the picture, and the band encoder's.
std::vector<uint8_t> ByLibjpeg(const Bitmap& image, int quality, int dpi = 0) {
  UseGreyJpegBands(false);
  std::vector<uint8_t> bytes = EncodeJpeg(image, quality, dpi, dpi);
  UseGreyJpegBands(true);
  return bytes;
}

// Grey content that codes into every kind of symbol: smooth gradients (long runs of zeros),
// noise (many large coefficients), hard black and white edges (the longest codes, 0xFF bytes).
uint8_t Content(int x, int y, uint32_t seed) {
  switch ((x / 13 + y / 11 + static_cast<int>(seed)) % 4) {
    case 0: return static_cast<uint8_t>((x * 3 + y * 2) & 255);
    case 1: return static_cast<uint8_t>((x * 7919u + y * 104729u + seed) * 2654435761u >> 24);
    case 2: return (x + y) % 2 ? 255 : 0;
    default: return static_cast<uint8_t>(128 + ((x ^ y) & 7));
  }
}

Bitmap Grey(int width, int height, PixelFormat format, uint32_t seed) {
  Bitmap image;
  if (format == PixelFormat::Grey8)
    test::MakeGray(image, width, height, [&](int x, int y) { return Content(x, y, seed); });
  else
    test::MakeRGB(image, width, height, [&](int x, int y) {
      const uint8_t v = Content(x, y, seed);
      return Rgb{v, v, v};
    });
  return image;
}

class JpegGreyBands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GreyBandsAvailable()) GTEST_SKIP() << "the processor lacks the vector instructions of the band encoder";
  }
};

// Sizes that leave every kind of edge: partial blocks, a unit of 2 x 2 blocks short of its right
// column or bottom row (the encoder's filler blocks), single pixels and rows; qualities whose
// tables clip at 1 and 255; one to several bands.
TEST_F(JpegGreyBands, SameBytesAsLibjpeg) {
  const int sizes[][2] = {{1, 1}, {7, 9}, {8, 8}, {9, 17}, {16, 16}, {17, 33}, {24, 40}, {130, 7}, {333, 251}, {1031, 67}, {1500, 300}};
  for (const PixelFormat format : {PixelFormat::Grey8, PixelFormat::Rgb24})
    for (const auto& size : sizes)
      for (const int quality : {1, 10, 50, 90, 100})
        for (const int threads : {1, 2, 5}) {
          const ScopedWorkerThreads limit(threads);
          const Bitmap image = Grey(size[0], size[1], format, static_cast<uint32_t>(quality + size[0]));
          ASSERT_EQ(EncodeJpeg(image, quality, 300, 300), ByLibjpeg(image, quality, 300))
              << (format == PixelFormat::Grey8 ? "grey8 " : "rgb24 ") << size[0] << "x" << size[1] << " quality " << quality << ", "
              << threads << " threads";
        }
}

// A picture with colour anywhere, the last band's rows among the places, goes to libjpeg whole.
TEST_F(JpegGreyBands, ColourLeavesItToLibjpeg) {
  const ScopedWorkerThreads limit(3);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{200, 90}, std::pair{399, 239}}) {
    Bitmap image = Grey(400, 240, PixelFormat::Rgb24, 3);
    image.RGBRow(y)[x].r ^= 1;
    EXPECT_EQ(EncodeJpeg(image, 85), ByLibjpeg(image, 85)) << "colour at " << x << "," << y;
  }
}

// A photo made grey, as the conversion leaves it in colour format.
TEST_F(JpegGreyBands, GreyPhotoSameBytes) {
  Bitmap photo = test::LoadImage(test::SamplePath("canon_s40_480x360.jpg"));
  ASSERT_EQ(photo.Format(), PixelFormat::Rgb24);
  for (int y = 0; y < photo.Height(); ++y)
    for (int x = 0; x < photo.Width(); ++x) {
      Rgb& p = photo.RGBRow(y)[x];
      p.b = p.r = p.g;
    }
  for (const int threads : {1, 2}) {
    const ScopedWorkerThreads limit(threads);
    for (const int quality : {75, 95}) EXPECT_EQ(EncodeJpeg(photo, quality), ByLibjpeg(photo, quality)) << threads << " threads";
  }
}

TEST_F(JpegGreyBands, StopsWhenCancelled) {
  const ScopedWorkerThreads limit(2);
  const Bitmap image = Grey(640, 480, PixelFormat::Rgb24, 5);
  CancelFlag flag;
  flag.Request();
  const CancelScope scope(&flag);
  EXPECT_THROW(EncodeJpeg(image, 90), OperationCancelled);
}

}  // namespace
}  // namespace mondoray
