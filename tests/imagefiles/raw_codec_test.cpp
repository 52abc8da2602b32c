/*
 * Checks the camera raw path through the public loaders. A CR2 sample is developed with each
 * combination of the white balance and auto-brightness options and compared by coarse channel
 * sums. Small byte headers are routed to a codec by signature and extension. Damaged or cut files
 * either throw an ImageFileError carrying the file name, or load with a warning.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/errors.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/format_table.h"
#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {

const std::string kCr2 = test::SamplePath("raw_canon_eos30d_3504x2336.cr2");

struct Means {
  double r = 0, g = 0, b = 0;
};
// Returns sums, not averages, of every seventh pixel in each direction: for a 3522 x 2348 develop
// that is 504 x 336 = 169344 pixels. The tests only compare develops of the same file, so the
// counts match and the sums compare as means would.
Means MeanOf(const Bitmap& image) {
  Means m;
  for (int y = 0; y < image.Height(); y += 7)
    for (int x = 0; x < image.Width(); x += 7) {
      const Rgb p = image.RGBRow(y)[x];
      m.r += p.r;
      m.g += p.g;
      m.b += p.b;
    }
  return m;
}

TEST(Raw, OptionsChooseWhiteBalanceAndBrightness) {
  const std::vector<uint8_t> data = ReadWholeFile(kCr2);
  // Each call decodes the whole file again from the same bytes, so the three results differ only
  // by their options.
  auto develop = [&](bool cameraWB, bool autoBright) {
    Bitmap image;
    FileInfo params;
    const ReadOptions options{.rawAutoBrightness = autoBright, .rawCameraWhiteBalance = cameraWB};
    // Named as a TIFF: the CR2 signature decides, not the extension.
    LoadFromMemory(data, "renamed.tif", image, params, options);
    EXPECT_EQ(params.fileType, "RAW");
    EXPECT_EQ(image.Format(), PixelFormat::Rgb24);
    return MeanOf(image);
  };
  const Means plain = develop(false, false), bright = develop(false, true), camera = develop(true, false);
  // Auto-brightness must raise the green sum by more than 5%.
  EXPECT_GT(bright.g, plain.g * 1.05);
  // The camera's multipliers shift the balance between red and blue.
  EXPECT_GT(std::abs(camera.r / camera.b - plain.r / plain.b), 0.02);
}

TEST(Raw, TiffBasedRawFilesGoByTheirExtension) {
  const uint8_t tiff[8] = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // The same header with the CR2 signature after it, which routes to RAW whatever the extension.
  const uint8_t cr2[12] = {'I', 'I', 42, 0, 16, 0, 0, 0, 'C', 'R', 2, 0};
  EXPECT_EQ(CodecForFile(tiff, ".nef")->name, "RAW");
  EXPECT_EQ(CodecForFile(tiff, ".pef")->name, "RAW");
  EXPECT_EQ(CodecForFile(tiff, ".tif")->name, "TIFF");
  EXPECT_EQ(CodecForFile(tiff, ".jpg")->name, "TIFF");  // a mislabelled TIFF is still a TIFF
  EXPECT_EQ(CodecForFile(cr2, ".tif")->name, "RAW");
  const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Content that is not TIFF-based ignores a raw extension.
  EXPECT_EQ(CodecForFile(png, ".cr2")->name, "PNG");
}

TEST(Raw, DamagedRawFilesGiveAClearError) {
  std::vector<uint8_t> junk(4096, 0x33);
  Bitmap image;
  FileInfo params;
  try {
    LoadFromMemory(junk, "shot.nef", image, params);
    FAIL() << "loaded";
  } catch (const ImageFileError& e) {
    EXPECT_NE(std::string(e.what()).find("shot.nef: not a readable camera raw file"), std::string::npos) << e.what();
  }

  const std::vector<uint8_t> whole = ReadWholeFile(kCr2);
  std::vector<uint8_t> cr2 = whole;
  // Keeps the first 70% of the bytes, so the data runs out before the picture is complete.
  cr2.resize(cr2.size() * 7 / 10);
  try {
    LoadFromMemory(cr2, "cut.cr2", image, params);
    ADD_FAILURE() << "loaded";
  } catch (const ImageFileError& e) {
    EXPECT_NE(std::string(e.what()).find("cut.cr2: the image data ends before the picture is complete"),
              std::string::npos)
        << e.what();
  }

  // Damaged in the middle of the sensor data but complete: the picture, and a warning.
  cr2 = whole;
  // Overwrites 64 bytes at the file's midpoint and leaves the length as it was.
  std::fill(cr2.begin() + static_cast<long>(cr2.size() / 2), cr2.begin() + static_cast<long>(cr2.size() / 2) + 64,
            uint8_t{0xFF});
  LoadFromMemory(cr2, "damaged.cr2", image, params);
  EXPECT_GT(image.Width(), 0);
  // rfind at position 0 tests that the warning starts with this text; the byte offset that follows
  // is not checked.
  EXPECT_EQ(params.loadWarning.rfind("corrupt camera raw data near byte ", 0), 0u) << params.loadWarning;
}

}  // namespace
}  // namespace mondoray
