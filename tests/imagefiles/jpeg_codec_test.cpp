/*
 * Tests the JPEG reader and writer against sample files, the djpeg reference decoder and streams
 * written directly with libjpeg. Synthetic streams cover the CMYK conventions and the chroma
 * samplings. Damaged copies of samples (cut, with repeated scans, with inflated frame headers or
 * corrupted entropy data) must either load with the decoder's warning or be refused with an
 * ImageFileError that names the file. Large single-scan pictures decoded with one and with two
 * worker threads must agree exactly. Writes are checked for quality, greyscale, resolution, and
 * for leaving nothing behind when they fail.
 */
#include "imagefiles/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <jpeglib.h>

#include "engine/errors.h"
#include "engine/global_settings.h"
#include "engine/parallel_rows.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/image_io.h"
#include "imagefiles/jpeg_quality.h"
#include "test_support.h"

namespace mondoray {
namespace {

// The reader is chosen by LoadFromFileAuto; the file's parameters are left in params.
Bitmap Load(const std::string& path, FileInfo& params) {
  Bitmap bitmap;
  LoadFromFileAuto(path, bitmap, params);
  return bitmap;
}

Bitmap LoadBytes(const std::vector<uint8_t>& bytes, const std::string& name = "test.jpg") {
  Bitmap bitmap;
  FileInfo params;
  LoadFromMemory(bytes, name, bitmap, params);
  return bitmap;
}

// The binary PGM/PPM djpeg writes, as PixelFormat::Grey8/PixelFormat::Rgb24.
Bitmap ReadPnm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxValue = 0;
  in >> magic >> w >> h >> maxValue;
  // Skips the single whitespace byte after the maximum value, where the binary samples begin. One
  // byte per sample is read, so a maximum of 255 or less is expected.
  in.get();
  Bitmap bitmap;
  const bool gray = magic == "P5";
  bitmap.Allocate(w, h, gray ? PixelFormat::Grey8 : PixelFormat::Rgb24);
  std::vector<char> row(static_cast<size_t>(w) * (gray ? 1 : 3));
  for (int y = 0; y < h; ++y) {
    in.read(row.data(), static_cast<std::streamsize>(row.size()));
    for (int x = 0; x < w; ++x) {
      // Colour rows hold red, green, blue; they enter Rgb's braces last byte first, the order the
      // pixel comparisons use.
      if (gray)
        bitmap.GetScanLine(y)[x] = static_cast<uint8_t>(row[x]);
      else
        bitmap.RGBRow(y)[x] = Rgb{static_cast<uint8_t>(row[3 * x + 2]), static_cast<uint8_t>(row[3 * x + 1]),
                                   static_cast<uint8_t>(row[3 * x])};
    }
  }
  return bitmap;
}

TEST(JpegCodecTest, LoadsSamplesInTheirFormats) {
  struct Case {
    const char* file;
    int width, height;
    PixelFormat format;
  } cases[] = {
      {"canon_s40_480x360.jpg", 480, 360, PixelFormat::Rgb24},
      {"jpeg_gray_snake_600x450.jpg", 600, 450, PixelFormat::Grey8},
      {"jpeg_progressive_snake_600x450.jpg", 600, 450, PixelFormat::Rgb24},
      {"jpeg_cmyk_adobe_200x53.jpg", 200, 53, PixelFormat::Rgb24},
  };
  for (const Case& c : cases) {
    FileInfo params;
    Bitmap bitmap = Load(test::SamplePath(c.file), params);
    EXPECT_EQ(bitmap.Width(), c.width) << c.file;
    EXPECT_EQ(bitmap.Height(), c.height) << c.file;
    EXPECT_EQ(bitmap.Format(), c.format) << c.file;
    EXPECT_EQ(params.fileType, "JPEG") << c.file;
  }
}

TEST(JpegCodecTest, PixelsMatchTheReferenceDecoder) {
  if (!test::HaveProgram("djpeg")) GTEST_SKIP() << "djpeg is not installed";
  test::ScratchDir dir;
  for (const char* file : {"canon_s40_480x360.jpg", "jpeg_gray_snake_600x450.jpg", "jpeg_progressive_snake_600x450.jpg"}) {
    // djpeg -pnm writes a PGM for greyscale and a PPM for colour, which ReadPnm tells apart by the
    // magic; ref.pnm is overwritten for each file.
    ASSERT_EQ(test::RunProgram({"djpeg", "-pnm", "-outfile", dir.Path("ref.pnm"), test::SamplePath(file)}).exitCode, 0);
    FileInfo params;
    EXPECT_TRUE(test::SamePixels(Load(test::SamplePath(file), params), ReadPnm(dir.Path("ref.pnm")))) << file;
  }
}

// A JPEG written by libjpeg itself: setup(cinfo) follows the defaults, fill(y, row) makes each row.
template <typename Setup, typename Fill>
std::vector<uint8_t> LibjpegFile(int width, int height, int components, J_COLOR_SPACE space, Setup setup, Fill fill) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The error manager is attached before jpeg_create_compress. jpeg_mem_dest fills a buffer that
  // libjpeg allocates; it is copied out and released with std::free at the end.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  // in_color_space must be set before jpeg_set_defaults, which derives the stored colour space
  // from it; setup runs afterwards, so its changes override the defaults.
  jpeg_set_defaults(&cinfo);
  setup(cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(components));
  // next_scanline advances by one for each row written, so fill receives every row index from 0 to
  // height - 1 in order.
  while (cinfo.next_scanline < cinfo.image_height) {
    fill(static_cast<int>(cinfo.next_scanline), row);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// A 16 x 16 four-component JPEG of one colour, as Adobe applications (inverted values, Adobe
// marker, optionally YCCK) or other encoders (plain ink amounts, no marker) write it.
std::vector<uint8_t> SolidCmykJpeg(const uint8_t (&stored)[4], bool adobeMarker, bool ycck) {
  return LibjpegFile(
      16, 16, 4, JCS_CMYK,
      [&](jpeg_compress_struct& cinfo) {
        // With YCCK set, libjpeg converts the CMYK rows to YCCK while encoding; quality 100 keeps
        // quantisation small for the flat colour.
        if (ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
        cinfo.write_Adobe_marker = adobeMarker;
        jpeg_set_quality(&cinfo, 100, TRUE);
      },
      [&](int, std::vector<uint8_t>& row) {
        for (size_t i = 0; i < row.size(); ++i) row[i] = stored[i % 4];
      });
}

// Red comes last in Rgb's braces. The plain convention stores ink amounts, and Adobe's stores 255
// minus each amount, so {191, 255, 255, 127} is the inverted {64, 0, 0, 128}. Red is then (255 -
// 64) * (255 - 128) / 255 = 95.
TEST(JpegCodecTest, CmykIsConvertedByItsConvention) {
  struct Case {
    const char* what;
    uint8_t stored[4];
    bool adobe, ycck;
    Rgb expected;
  } cases[] = {
      // red ink: no cyan, full magenta and yellow
      {"plain CMYK", {0, 255, 255, 0}, false, false, Rgb{0, 0, 255}},
      {"Adobe CMYK (inverted)", {255, 0, 0, 255}, true, false, Rgb{0, 0, 255}},
      {"Adobe YCCK (inverted)", {255, 0, 0, 255}, true, true, Rgb{0, 0, 255}},
      // half black over light cyan: (255 - 64) * (255 - 128) / 255
      {"plain CMYK with black", {64, 0, 0, 128}, false, false, Rgb{127, 127, 95}},
      {"Adobe CMYK with black", {191, 255, 255, 127}, true, false, Rgb{127, 127, 95}},
  };
  for (const Case& c : cases) {
    Bitmap bitmap = LoadBytes(SolidCmykJpeg(c.stored, c.adobe, c.ycck));
    ASSERT_EQ(bitmap.Format(), PixelFormat::Rgb24) << c.what;
    // The block is flat, so the centre pixel stands for all of it; each channel may differ by 2.
    const Rgb got = bitmap.RGBRow(8)[8];
    EXPECT_NEAR(got.r, c.expected.r, 2) << c.what;
    EXPECT_NEAR(got.g, c.expected.g, 2) << c.what;
    EXPECT_NEAR(got.b, c.expected.b, 2) << c.what;
  }
}

std::vector<uint8_t> ReadSample(const std::string& name) { return ReadWholeFile(test::SamplePath(name)); }

// Throws on load and returns the message.
std::string LoadError(const std::vector<uint8_t>& bytes) {
  try {
    LoadBytes(bytes, "bad.jpg");
  } catch (const ImageFileError& e) {
    return e.what();
  }
  // An empty message means the bytes loaded, which makes both finds below fail.
  return "";
}

TEST(JpegCodecTest, RefusesDamagedAndHostileStreams) {
  const std::vector<uint8_t> good = ReadSample("canon_s40_480x360.jpg");
  std::vector<uint8_t> half(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  std::vector<uint8_t> noEnd(good.begin(), good.end() - 2);  // without the end-of-image marker
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);
  std::vector<uint8_t> halfEnded = half;  // the end-of-image marker after half the data
  halfEnded.insert(halfEnded.end(), {0xFF, 0xD9});
  // A stream (without EXIF thumbnail, whose frame header would come first) claiming
  // 60000 x 60000 pixels in its frame header.
  std::vector<uint8_t> huge = ReadSample("jpeg_gray_snake_600x450.jpg");
  // The first SOF0 segment holds its length at i + 2 and its precision at i + 4, then a big-endian
  // height at i + 5 and width at i + 7. Both are given the same two bytes.
  for (size_t i = 2; i + 9 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xEA;
      huge[i + 6] = huge[i + 8] = 0x60;
      break;
    }
  // A progressive stream whose last scan is repeated 600 times: each repeat costs a pass
  // over the whole image.
  std::vector<uint8_t> manyScans = ReadSample("jpeg_progressive_snake_600x450.jpg");
  std::vector<size_t> scanStarts;
  // Every SOS marker start is collected. The last scan runs from the final marker up to the
  // two-byte end-of-image marker, and its copies go just before that marker.
  for (size_t i = 0; i + 1 < manyScans.size(); ++i)
    if (manyScans[i] == 0xFF && manyScans[i + 1] == 0xDA) scanStarts.push_back(i);
  ASSERT_GE(scanStarts.size(), 2u);
  const std::vector<uint8_t> lastScan(manyScans.begin() + static_cast<long>(scanStarts.back()), manyScans.end() - 2);
  for (int i = 0; i < 600; ++i) manyScans.insert(manyScans.end() - 2, lastScan.begin(), lastScan.end());

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* cause;
  } cases[] = {
      {"600 repeated scans", manyScans, "more than 500 scans"},
      {"sample cut by its source", ReadSample("jpeg_truncated_premature_end.jpg"), "Premature end"},
      {"half a stream", half, "Premature end"},
      {"no end-of-image marker", noEnd, "Premature end"},
      {"half the data, then the end", halfEnded, "the image data ends before the picture is complete"},
      {"header only", headerOnly, "the image data ends before the picture is complete"},
      {"60000 x 60000 pixels", huge, "above the limit of 256.0 megapixels"},
  };
  for (const Case& c : cases) {
    const std::string message = LoadError(c.bytes);
    // Each message must name the file and contain the cause; causes are matched as substrings, so
    // decoder text around them may vary.
    EXPECT_NE(message.find("bad.jpg"), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find(c.cause), std::string::npos) << c.what << ": " << message;
  }

  // A picture large enough to be decoded beside another core faulting its pages in: the decoder's
  // error unwinds past that helper cleanly.
  Bitmap large;
  test::MakeRGB(large, 3000, 2000, [](int x, int y) { return Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7}; });
  // The encoded stream is cut at half its size, which ends inside the entropy data.
  const std::vector<uint8_t> whole = EncodeJpeg(large, 90);
  const std::string message = LoadError(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
  EXPECT_NE(message.find("Premature end"), std::string::npos) << message;
}

// The sample with sixteen 1-bits, which no Huffman code has, near the end of its pixel data.
std::vector<uint8_t> BadHuffmanCode() {
  std::vector<uint8_t> bytes = ReadSample("canon_s40_480x360.jpg");
  size_t scan = 0;
  for (size_t i = 0; i + 3 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) scan = i + 2 + (bytes[i + 2] << 8 | bytes[i + 3]);
  // at lies 90 percent of the way from there to the end-of-image marker; the four FF 00 pairs
  // written from it decode as four 0xFF data bytes.
  const size_t at = scan + (bytes.size() - 2 - scan) * 9 / 10;
  for (size_t i = 0; i < 8; i += 2) {
    bytes[at + i] = 0xFF;  // a stuffed 0xFF data byte
    bytes[at + i + 1] = 0x00;
  }
  return bytes;
}

TEST(JpegCodecTest, DamagedButCompleteDataLoadsWithTheDecodersWarning) {
  Bitmap bitmap;
  FileInfo params;
  LoadFromMemory(BadHuffmanCode(), "damaged.jpg", bitmap, params);
  EXPECT_EQ(bitmap.Width(), 480);
  EXPECT_NE(params.loadWarning.find("Corrupt JPEG data: bad Huffman code"), std::string::npos) << params.loadWarning;
  // A sound file after it clears the warning.
  LoadFromMemory(ReadSample("canon_s40_480x360.jpg"), "sound.jpg", bitmap, params);
  EXPECT_EQ(params.loadWarning, "");

  test::ScratchDir dir;
  WriteBytes(dir.Path("damaged.jpg"), BadHuffmanCode());
  // Through the command-line program the same damage is a warning on stderr, prefixed with the
  // path, and the exit code stays 0.
  const test::CliResult r = test::RunCliProgram({"convert", dir.Path("damaged.jpg")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("warning: " + dir.Path("damaged.jpg") + ": Corrupt JPEG data: bad Huffman code"),
            std::string::npos)
      << r.err;
}

// A large textured picture in the given sampling (components 1 or 3, the luma's factors).
std::vector<uint8_t> LargeJpeg(int width, int height, int components, int h, int v) {
  return LibjpegFile(
      width, height, components, components == 1 ? JCS_GRAYSCALE : JCS_RGB,
      [&](jpeg_compress_struct& cinfo) {
        // Component 0 is luma after libjpeg's default RGB to YCbCr conversion. Factors 2 x 2 give
        // 4:2:0 and 2 x 1 give 4:2:2, while the chroma keeps factor 1.
        cinfo.comp_info[0].h_samp_factor = h;
        cinfo.comp_info[0].v_samp_factor = v;
        jpeg_set_quality(&cinfo, 92, TRUE);
      },
      [](int y, std::vector<uint8_t>& row) {
        // The value depends on both column and row, so every region has detail to code.
        for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>((i * 7 + y * 3) ^ (i * y >> 5));
      });
}

// The data byte at `fraction` of the entropy-coded data.
size_t ScanByte(const std::vector<uint8_t>& bytes, double fraction) {
  size_t scan = 0;
  // !scan stops at the first SOS header. The offset is a fraction of the bytes between that
  // header's end and the end-of-image marker, so 0.3 of 1000 data bytes lands 300 bytes in.
  for (size_t i = 0; i + 3 < bytes.size() && !scan; ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) scan = i + 2 + (bytes[i + 2] << 8 | bytes[i + 3]);
  return scan + static_cast<size_t>(static_cast<double>(bytes.size() - 2 - scan) * fraction);
}

// Large single-scan pictures are decoded in two parts at once; pixels, warnings and refusals are
// those of one decoder alone, in every sampling and with damage above or below the split.
TEST(JpegCodecTest, TwoPartDecodingMatchesOneDecoder) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Every height is odd, so the last row of blocks is partial in each sampling.
  const std::vector<uint8_t> colour = LargeJpeg(2501, 2407, 3, 2, 2);
  std::vector<Case> cases = {{"4:2:0", colour},
                             {"4:2:2", LargeJpeg(2500, 2403, 3, 2, 1)},
                             {"4:4:4", LargeJpeg(2400, 2405, 3, 1, 1)},
                             {"grey", LargeJpeg(4500, 4001, 1, 1, 1)}};
  // Damage and cuts are placed at 0.3 and 0.9 of the 4:2:0 stream's data, labelled as above and
  // below the split between the two parts.
  for (const double at : {0.3, 0.9}) {
    std::vector<uint8_t> damaged = colour;
    const size_t i = ScanByte(damaged, at);
    damaged[i] = damaged[i + 2] = 0xFF;  // stuffed 0xFF data bytes where codes were
    damaged[i + 1] = damaged[i + 3] = 0x00;
    cases.push_back({at < 0.5 ? "damaged above" : "damaged below", damaged});
    // The cut copy ends at the byte that would have been damaged, with no end-of-image marker.
    cases.push_back({at < 0.5 ? "cut above" : "cut below", std::vector<uint8_t>(colour.begin(), colour.begin() + static_cast<long>(i))});
  }
  for (const Case& c : cases) {
    // A refusal becomes a warning string, so a stream refused by one decode and loaded by the
    // other fails the comparison below.
    const auto load = [&](int threads, FileInfo& params) {
      const ScopedWorkerThreads limit(threads);
      Bitmap bitmap;
      try {
        LoadFromMemory(c.bytes, "large.jpg", bitmap, params);
      } catch (const std::exception& e) {
        params.loadWarning = std::string("refused: ") + e.what();
      }
      return bitmap;
    };
    FileInfo one, two;
    // One worker thread gives the single-decoder result and two give the two-part decode.
    const Bitmap alone = load(1, one), parts = load(2, two);
    EXPECT_TRUE(test::SamePixels(alone, parts)) << c.name;
    EXPECT_EQ(one.loadWarning, two.loadWarning) << c.name;
  }
}

TEST(JpegCodecTest, WritesAtTheQualityParameterAndKeepsGreyGrey) {
  Bitmap gray, color;
  test::MakeGray(gray, 64, 48, [](int x, int y) { return static_cast<uint8_t>(x * 3 + y); });
  test::MakeRGB(color, 64, 48, [](int x, int y) {
    return Rgb{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(200 - x)};
  });
  for (int quality : {40, 75, 92}) {
    for (const Bitmap* image : {&gray, &color}) {
      const std::vector<uint8_t> bytes = EncodeJpeg(*image, quality);
      std::istringstream stream(std::string(bytes.begin(), bytes.end()));
      // The quality read back from the encoded stream must equal the requested one for both
      // greyscale and colour.
      EXPECT_EQ(EstimateJpegStreamQuality(stream), quality);
      Bitmap back = LoadBytes(bytes);
      // Grey input must come back as Grey8, not as a three-channel picture.
      ASSERT_EQ(back.Format(), image->Format());
      // Smooth ramps survive even quality 40 closely; a swapped channel would not.
      const int samples = 64 * (image == &gray ? 1 : 3);
      long difference = 0;
      for (int y = 0; y < 48; ++y)
        for (int i = 0; i < samples; ++i) difference += std::abs(image->GetScanLine(y)[i] - back.GetScanLine(y)[i]);
      // The bound allows an average absolute difference just under 3 per sample; for colour that
      // is 64 x 3 samples per row over 48 rows.
      EXPECT_LT(difference, 3L * samples * 48) << "quality " << quality;
    }
  }
}

TEST(JpegCodecTest, WrittenFilesAreAcceptedByTheReferenceDecoder) {
  if (!test::HaveProgram("djpeg")) GTEST_SKIP() << "djpeg is not installed";
  test::ScratchDir dir;
  FileInfo params;
  Bitmap photo = Load(test::SamplePath("canon_s40_480x360.jpg"), params);
  // 300 dpi is set before saving, so the reread below shows the resolution is written.
  params.dpiX = params.dpiY = 300;
  SaveToFile(dir.Path("out.jpeg"), photo, params, WriteOptions{});
  const test::CliResult result = test::RunProgram({"djpeg", "-pnm", "-outfile", dir.Path("out.ppm"), dir.Path("out.jpeg")});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");  // not even a warning
  EXPECT_EQ(ReadPnm(dir.Path("out.ppm")).Width(), 480);
  FileInfo reread;
  Load(dir.Path("out.jpeg"), reread);
  EXPECT_EQ(reread.dpiX, 300);
}

TEST(JpegCodecTest, FailedWriteLeavesNothingAndKeepsTheOldFile) {
  test::ScratchDir dir;
  Bitmap small, tooWide;
  test::MakeGray(small, 8, 8, [](int, int) { return uint8_t{7}; });
  // 70000 exceeds the 65535 that a JPEG frame header's 16-bit width field can hold.
  test::MakeGray(tooWide, 70000, 2, [](int, int) { return uint8_t{7}; });  // beyond what JPEG can hold
  FileInfo params;
  SaveToFile(dir.Path("old.jpg"), small, params, WriteOptions{});
  const std::vector<uint8_t> before = ReadWholeFile(dir.Path("old.jpg"));

  struct Case {
    const char* what;
    std::string path;
    const Bitmap* image;
  } cases[] = {
      {"encoder fails", dir.Path("old.jpg"), &tooWide},
      {"missing folder", dir.Path("missing/out.jpg"), &small},
      {"folder that cannot be written", "/proc/out.jpg", &small},
  };
  for (const Case& c : cases) {
    // The plain save, and the one that encodes the pixels while the parameters are completed.
    for (bool completing : {false, true}) {
      try {
        // Both the plain save and the overload taking a completion callback must put the target
        // path in their error.
        if (completing)
          SaveToFile(c.path, *c.image, params, WriteOptions{}, [](FileInfo&) {});
        else
          SaveToFile(c.path, *c.image, params, WriteOptions{});
        ADD_FAILURE() << c.what << ": no exception";
      } catch (const ImageFileError& e) {
        EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << c.what << ": " << e.what();
      }
    }
  }
  // A failure while completing the parameters reaches the caller as it was thrown.
  EXPECT_THROW(SaveToFile(dir.Path("old.jpg"), small, params, WriteOptions{}, [](FileInfo&) { throw std::bad_alloc(); }),
               std::bad_alloc);
  // Every failing save aimed at old.jpg, including the throwing completer, left its bytes as they
  // were.
  EXPECT_EQ(ReadWholeFile(dir.Path("old.jpg")), before);
  // One entry means only old.jpg: no missing folder was created and no temporary file remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 1);  // no temporary left
}

}  // namespace
}  // namespace mondoray
