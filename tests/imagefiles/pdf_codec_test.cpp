/*
 * Checks the PDF writer with poppler's tools: each saved bitmap must give a single page whose size
 * in points follows from its pixel size and dpi, hold its image as raw Flate-compressed pixels
 * rather than JPEG, and give back identical pixels when pdfimages extracts it. ImageListing and
 * Field parse the text that pdfimages -list and pdfinfo print. Both tests are skipped when those
 * programs are absent.
 */
#include "imagefiles/pdf_codec.h"

#include <gtest/gtest.h>

#include <sstream>

#include "imagefiles/file_bytes.h"
#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {

// The image line of `pdfimages -list`: width, height, colour, bits per component, encoding.
std::string ImageListing(const std::string& pdf) {
  const test::CliResult listing = test::RunProgram({"pdfimages", "-list", pdf});
  std::istringstream lines(listing.out);
  std::string line, last;
  // Only the last non-empty line is kept, so the header lines are passed over and, with one image
  // in the file, the image row remains.
  while (std::getline(lines, line))
    if (!line.empty()) last = line;
  std::istringstream fields(last);
  std::string page, num, type, width, height, color, comp, bpc, enc;
  // Fields split on whitespace; page, number, type and component count are read only to step past
  // them.
  fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
  return width + " " + height + " " + color + " " + bpc + " " + enc;
}

// The value of a "Key:   value" line of pdfinfo.
std::string Field(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind(key + ":", 0) == 0) return line.substr(line.find_first_not_of(' ', key.size() + 1));
  return "";
}

TEST(PdfCodecTest, OnePageOfTheImageSizeWithTheImageLossless) {
  if (!test::HaveProgram("pdfinfo") || !test::HaveProgram("pdfimages")) GTEST_SKIP() << "poppler-utils are not installed";
  test::ScratchDir dir;
  Bitmap gray, color, bits;
  test::MakeGray(gray, 40, 30, [](int x, int y) { return static_cast<uint8_t>(x * 6 + y); });
  test::MakeRGB(color, 300, 200, [](int x, int y) { return Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7}; });
  // Odd columns set and even columns clear, so every row alternates between the two bit values.
  bits.Allocate(16, 8, PixelFormat::Bilevel);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) SetBit(bits.GetScanLine(y), x, x % 2 == 1);
  // Page size is pixels times 72 over dpi, and a dpi of 0 gives one point per pixel: 300 x 200
  // pixels at 144 dpi make 150 x 100 points. The 1-bit bitmap is expected to be listed as 8-bit
  // grey.
  struct Case {
    const char* what;
    const Bitmap* image;
    int dpi;
    const char* pageSize;
    const char* listing;  // "image": raw pixels, not JPEG
  } cases[] = {
      {"grey", &gray, 0, "40 x 30 pts", "40 30 gray 8 image"},
      {"colour at 144 dpi", &color, 144, "150 x 100 pts", "300 200 rgb 8 image"},
      {"1-bit", &bits, 0, "16 x 8 pts", "16 8 gray 8 image"},
  };
  for (const Case& c : cases) {
    FileInfo params;
    params.dpiX = params.dpiY = c.dpi;
    const std::string path = dir.Path(std::string(c.what) + ".pdf");
    SaveToFile(path, *c.image, params, WriteOptions{});
    const test::CliResult info = test::RunProgram({"pdfinfo", path});
    EXPECT_EQ(info.exitCode, 0) << c.what << ": " << info.err;
    EXPECT_EQ(Field(info.out, "Pages"), "1") << c.what;
    EXPECT_EQ(Field(info.out, "Page size"), c.pageSize) << c.what;
    EXPECT_EQ(ImageListing(path), c.listing) << c.what;
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    // Flate is looked for in the raw bytes because the pdfimages listing says only "image" for any
    // encoding that is not JPEG.
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("/FlateDecode"), std::string::npos) << c.what;
  }
}

TEST(PdfCodecTest, EmbeddedPixelsAreTheImagesOwn) {
  if (!test::HaveProgram("pdfimages")) GTEST_SKIP() << "poppler-utils are not installed";
  test::ScratchDir dir;
  Bitmap color;
  test::MakeRGB(color, 6, 4, [](int x, int y) { return Rgb{static_cast<uint8_t>(40 * x), static_cast<uint8_t>(60 * y), 200}; });
  SaveToFile(dir.Path("c.pdf"), color, FileInfo{}, WriteOptions{});
  // With -png, pdfimages names its output from the given prefix plus a three-digit index, which
  // gives c-000.png.
  ASSERT_EQ(test::RunProgram({"pdfimages", "-png", dir.Path("c.pdf"), dir.Path("c")}).exitCode, 0);
  Bitmap back;
  FileInfo params;
  LoadFromFileAuto(dir.Path("c-000.png"), back, params);
  EXPECT_TRUE(test::SamePixels(back, color));
}

}  // namespace
}  // namespace mondoray
