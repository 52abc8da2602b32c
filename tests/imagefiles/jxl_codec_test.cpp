// The JPEG XL reader against libjxl's own tools: the samples and fixtures made with cjxl at test
// time read to the pixels djxl gives (alpha, grey, orientation, animation, 16-bit samples), the
// Exif and XMP boxes are handed over, and damaged files give clear errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/global_settings.h"
#include "engine/processor.h"
#include "imagefiles/colour_profile.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/format_table.h"
#include "imagefiles/image_io.h"
#include "shell/auto_convert.h"
#include "test_support.h"

namespace mondoray {
namespace {

struct Read {
  Bitmap bitmap;
  FileInfo params;
};

// Through the codec the content names, without the colour conversion of a load.
Read ReadStored(std::span<const uint8_t> data) {
  Read read;
  const ImageCodec* codec = CodecForFile(data, "");
  EXPECT_NE(codec, nullptr);
  if (codec) codec->read(data, read.bitmap, read.params, ReadOptions{});
  return read;
}
Read ReadStored(const std::string& path) { return ReadStored(ReadWholeFile(path)); }

Read ReadJxl(std::span<const uint8_t> data) {
  Read read = ReadStored(data);
  EXPECT_EQ(read.params.fileType, "JPEG XL");
  return read;
}
Read ReadJxl(const std::string& path) { return ReadJxl(ReadWholeFile(path)); }

std::string ReadError(std::span<const uint8_t> data) {
  try {
    ReadJxl(data);
  } catch (const CodecError& e) {
    return e.what();
  }
  return "read";
}

void RunTool(const std::vector<std::string>& args) {
  const test::CliResult result = test::RunProgram(args);
  ASSERT_EQ(result.exitCode, 0) << args[0] << ": " << result.err;
}

// The largest difference of any colour or alpha sample; 256 when the layouts differ.
int LargestDifference(const Bitmap& a, const Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Format() != b.Format() ||
      a.HasAlphaChannel() != b.HasAlphaChannel())
    return 256;
  int largest = 0;
  auto compare = [&](const Bitmap& p, const Bitmap& q) {
    const int samples = p.Width() * p.BitCount() / 8;
    for (int y = 0; y < p.Height(); ++y)
      for (int i = 0; i < samples; ++i)
        largest = std::max(largest, std::abs(p.GetScanLine(y)[i] - q.GetScanLine(y)[i]));
  };
  compare(a, b);
  if (a.HasAlphaChannel()) compare(*a.AlphaChannelIfAny(), *b.AlphaChannelIfAny());
  return largest;
}

TEST(JxlCodec, SamplesReadAsDjxlDecodesThemInTheProfileHandedOver) {
  ASSERT_TRUE(test::HaveProgram("djxl"));
  test::ScratchDir dir;
  const struct {
    const char* file;
    int width, height;
    // The output space djxl is asked for: the one libjxl hands 8-bit samples of the file over in.
    const char* colourSpace;
  } cases[] = {
      {"jxl_coffee_600x400.jxl", 600, 400, "RGB_D65_SRG_Rel_SRG"},
      // Coded as XYB from an Adobe RGB original: rendered into sRGB by libjxl.
      {"jxl_a98_snake_600x450.jxl", 600, 450, "RGB_D65_SRG_Rel_SRG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test::SamplePath(c.file);
    Read read = ReadJxl(path);
    ASSERT_EQ(read.bitmap.Width(), c.width);
    ASSERT_EQ(read.bitmap.Height(), c.height);
    EXPECT_EQ(read.bitmap.Format(), PixelFormat::Rgb24);
    EXPECT_FALSE(read.params.iccConverted);
    EXPECT_EQ(read.params.loadWarning, "");
    RunTool({"djxl", path, dir.Path("djxl.png"), "--quiet", std::string("--color_space=") + c.colourSpace,
             "--icc_out=" + dir.Path("djxl.icc")});
    EXPECT_EQ(read.params.iccProfile, ReadWholeFile(dir.Path("djxl.icc")));
    EXPECT_LE(LargestDifference(read.bitmap, ReadStored(dir.Path("djxl.png")).bitmap), 1);

    Processor proc(read.bitmap);
    AutoConvert(proc);
    const Rgb p = read.bitmap.RGBRow(c.height / 2)[c.width / 3];
    EXPECT_TRUE(p.r == p.g && p.g == p.b);
  }
}

std::string Cjxl(const test::ScratchDir& dir, const std::string& source, const std::vector<std::string>& options) {
  std::vector<std::string> args{"cjxl", "--quiet", test::SamplePath(source), dir.Path("made.jxl")};
  args.insert(args.end(), options.begin(), options.end());
  RunTool(args);
  return dir.Path("made.jxl");
}

TEST(JxlCodec, FixturesMadeByCjxlReadAsTheirSource) {
  ASSERT_TRUE(test::HaveProgram("cjxl"));
  test::ScratchDir dir;
  enum class Reference { Source, Djxl };
  const struct {
    const char* what;
    const char* source;
    std::vector<std::string> options;
    int width, height;
    PixelFormat format;
    bool alpha;
    Reference reference;
  } cases[] = {
      {"lossless with alpha", "png_rgba_riaphotographs_500x500.png", {"-d", "0", "-e", "2"}, 500, 500, PixelFormat::Rgb24, true,
       Reference::Source},
      {"lossless grey", "png8_gray_basn0g08_32x32.png", {"-d", "0"}, 32, 32, PixelFormat::Grey8, false, Reference::Source},
      // Stored 640 x 480 and turned a quarter anticlockwise on decoding.
      {"grey turned by its orientation", "orient8_text_right.jpg", {"-j", "0"}, 480, 640, PixelFormat::Grey8, false,
       Reference::Djxl},
      // djxl writes the animation as an APNG whose default picture is the first frame.
      {"the first frame of an animation", "gif_anim_traffic_light_4f.gif", {}, 60, 105, PixelFormat::Rgb24, true,
       Reference::Djxl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Cjxl(dir, c.source, c.options);
    const Read read = ReadJxl(path);
    ASSERT_EQ(read.bitmap.Width(), c.width);
    ASSERT_EQ(read.bitmap.Height(), c.height);
    EXPECT_EQ(read.bitmap.Format(), c.format);
    EXPECT_EQ(read.bitmap.HasAlphaChannel(), c.alpha);
    if (c.reference == Reference::Djxl) RunTool({"djxl", path, dir.Path("djxl.png"), "--quiet"});
    const Read reference =
        ReadStored(c.reference == Reference::Source ? test::SamplePath(c.source) : dir.Path("djxl.png"));
    EXPECT_TRUE(test::SamePixels(read.bitmap, reference.bitmap));
  }
}

// 16-bit samples in a space wider than sRGB are converted before they are reduced to 8 bits.
TEST(JxlCodec, SixteenBitSamplesAreConvertedBeforeTheyAreReduced) {
  ASSERT_TRUE(test::HaveProgram("cjxl"));
  test::ScratchDir dir;
  const std::string icc = test::SamplePath("a98_compatible.icc");
  const Read read = ReadJxl(Cjxl(dir, "png16_rgb_cr2_64x48.png", {"-d", "0", "-x", "icc_pathname=" + icc}));
  EXPECT_TRUE(read.params.iccConverted);
  EXPECT_EQ(read.params.iccProfile, ReadWholeFile(icc));

  const Bitmap source = ReadStored(test::SamplePath("png16_rgb_cr2_64x48.png")).bitmap;
  ASSERT_EQ(source.Format(), PixelFormat::Rgb48);
  std::vector<uint16_t> samples;
  for (int y = 0; y < source.Height(); ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(source.GetScanLine(y));
    samples.insert(samples.end(), row, row + 3 * source.Width());
  }
  std::string problem;
  ASSERT_TRUE(ConvertRgb16ToSrgb(ReadWholeFile(icc), samples.data(), 64, 48, 3 * 64, problem)) << problem;
  Bitmap expected;
  test::MakeRGB(expected, 64, 48, [&](int x, int y) {
    const uint16_t* s = &samples[3 * (64 * static_cast<size_t>(y) + x)];
    auto to8 = [](uint16_t v) { return static_cast<uint8_t>((v * 255u + 32767u) / 65535u); };
    return Rgb{to8(s[2]), to8(s[1]), to8(s[0])};
  });
  EXPECT_TRUE(test::SamePixels(read.bitmap, expected));
}

// A picture in the PQ curve reads with SDR white (58 % signal, 203 nits) at sRGB white, everything
// brighter clipped there, and a warning that it was HDR.
TEST(JxlCodec, AnHdrPictureIsClippedToSdrWithAWarning) {
  ASSERT_TRUE(test::HaveProgram("cjxl"));
  test::ScratchDir dir;
  Bitmap ramp;  // grey from black to full signal
  ASSERT_TRUE(ramp.Allocate(101, 2, PixelFormat::Rgb48));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x <= 100; ++x) {
      auto* pixel = reinterpret_cast<uint16_t*>(ramp.GetScanLine(y)) + 3 * x;
      pixel[0] = pixel[1] = pixel[2] = static_cast<uint16_t>(x * 65535 / 100);
    }
  SaveToFile(dir.Path("ramp.png"), ramp, FileInfo{}, WriteOptions{});
  RunTool({"cjxl", "--quiet", dir.Path("ramp.png"), dir.Path("pq.jxl"), "-d", "0", "-x",
           "color_space=RGB_D65_202_Rel_PeQ"});
  const Read read = ReadJxl(dir.Path("pq.jxl"));
  EXPECT_NE(read.params.loadWarning.find("HDR (PQ transfer)"), std::string::npos) << read.params.loadWarning;
  EXPECT_TRUE(read.params.iccConverted);
  const Rgb* row = read.bitmap.RGBRow(0);
  EXPECT_EQ(row[0].g, 0);
  EXPECT_LT(row[50].g, 200);   // 92 nits
  EXPECT_GE(row[57].g, 240);   // 193 nits
  EXPECT_EQ(row[60].g, 255);   // 244 nits and brighter: clipped
  EXPECT_EQ(row[100].g, 255);
}

std::vector<uint8_t> Box(const char* type, std::span<const uint8_t> payload) {
  const uint32_t size = static_cast<uint32_t>(8 + payload.size());
  std::vector<uint8_t> box;
  box.reserve(size);
  for (int shift = 24; shift >= 0; shift -= 8) box.push_back(static_cast<uint8_t>(size >> shift));
  box.insert(box.end(), type, type + 4);
  box.insert(box.end(), payload.begin(), payload.end());
  return box;
}
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// A container around a bare codestream, with the given boxes before and after it.
std::vector<uint8_t> Container(std::span<const uint8_t> codestream, const std::vector<std::vector<uint8_t>>& before,
                               const std::vector<std::vector<uint8_t>>& after) {
  std::vector<uint8_t> file = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  const std::vector<uint8_t> ftyp = Box("ftyp", Bytes(std::string("jxl \0\0\0\0jxl ", 12)));
  file.insert(file.end(), ftyp.begin(), ftyp.end());
  for (const auto& box : before) file.insert(file.end(), box.begin(), box.end());
  const std::vector<uint8_t> jxlc = Box("jxlc", codestream);
  file.insert(file.end(), jxlc.begin(), jxlc.end());
  for (const auto& box : after) file.insert(file.end(), box.begin(), box.end());
  return file;
}

TEST(JxlCodec, ExifAndXmpBoxesAreHandedOver) {
  FileInfo jpeg;
  Bitmap ignored;
  LoadFromFileAuto(test::SamplePath("jpeg_xmp_iptc_canon_s40_480x360.jpg"), ignored, jpeg);
  ASSERT_TRUE(jpeg.hasExif);
  ASSERT_FALSE(jpeg.xmpData.empty());
  const std::vector<uint8_t>& tiff = jpeg.exifData;

  // cjxl keeps a recompressed JPEG's metadata in Brotli-compressed boxes; the picture reads as
  // the pixels djxl decodes, not as the JPEG it could rebuild.
  if (test::HaveProgram("cjxl")) {
    test::ScratchDir dir;
    const std::string path = Cjxl(dir, "jpeg_xmp_iptc_canon_s40_480x360.jpg", {"-j", "1"});
    const Read read = ReadJxl(path);
    EXPECT_EQ(read.params.exifData, tiff);
    EXPECT_EQ(read.params.xmpData, jpeg.xmpData);
    RunTool({"djxl", path, dir.Path("djxl.png"), "--quiet"});
    EXPECT_LE(LargestDifference(read.bitmap, ReadStored(dir.Path("djxl.png")).bitmap), 1);
  }

  // Boxes written by hand around the coffee codestream: the Exif box's first four bytes give
  // the offset of the TIFF header in the rest; the XMP box follows the codestream.
  const std::vector<uint8_t> codestream = ReadWholeFile(test::SamplePath("jxl_coffee_600x400.jxl"));
  const Bitmap coffee = ReadJxl(codestream).bitmap;
  const std::vector<uint8_t> xml = Box("xml ", Bytes(jpeg.xmpData));
  auto exifBox = [&](std::vector<uint8_t> head) {
    head.insert(head.end(), tiff.begin(), tiff.end());
    return Box("Exif", head);
  };
  const struct {
    const char* what;
    std::vector<uint8_t> exif;
    bool taken;
  } cases[] = {
      {"at offset 0", exifBox({0, 0, 0, 0}), true},
      {"behind the JPEG segment's header", exifBox({0, 0, 0, 6, 'E', 'x', 'i', 'f', 0, 0}), true},
      {"an offset beyond the box", exifBox({0, 0, 0x10, 0}), false},
      {"no TIFF structure", Box("Exif", std::vector<uint8_t>(40, 0)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Read read = ReadJxl(Container(codestream, {c.exif}, {xml}));
    EXPECT_EQ(read.params.hasExif, c.taken);
    EXPECT_EQ(read.params.exifData, c.taken ? tiff : std::vector<uint8_t>{});
    EXPECT_EQ(read.params.xmpData, jpeg.xmpData);
    EXPECT_EQ(read.params.loadWarning, "");
    EXPECT_TRUE(test::SamePixels(read.bitmap, coffee));
  }

  // A box too large to be metadata is passed over without a word; the one before it stays.
  const std::vector<uint8_t> huge = Box("xml ", std::vector<uint8_t>(17 << 20, ' '));
  const Read passed = ReadJxl(Container(codestream, {xml}, {huge}));
  EXPECT_EQ(passed.params.xmpData, jpeg.xmpData);
  EXPECT_EQ(passed.params.loadWarning, "");

  // Cut in the XMP box after the codestream: the picture is whole, the loss is told.
  std::vector<uint8_t> cut = Container(codestream, {}, {xml});
  cut.resize(cut.size() - 20);
  const Read read = ReadJxl(cut);
  EXPECT_TRUE(test::SamePixels(read.bitmap, coffee));
  EXPECT_EQ(read.params.xmpData, "");
  EXPECT_NE(read.params.loadWarning, "");
}

TEST(JxlCodec, DamagedFilesGiveAClearError) {
  const std::vector<uint8_t> coffee = ReadWholeFile(test::SamplePath("jxl_coffee_600x400.jxl"));
  const std::string ends = "the image data ends before the picture is complete";
  auto head = [&](size_t n) { return std::vector<uint8_t>(coffee.begin(), coffee.begin() + n); };
  std::vector<uint8_t> damaged = coffee;
  std::fill(damaged.begin() + 2, damaged.begin() + 40, uint8_t{0xFF});
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string cause;
  } cases[] = {
      {"the signature alone", head(2), ends},
      {"cut in the header", head(12), ends},
      {"cut in the pixel data", head(coffee.size() / 2), ends},
      {"cut just before the end", head(coffee.size() - 8), ends},
      {"a damaged header", damaged, "corrupt JPEG XL data"},
      {"a container cut in its codestream box", Container(head(coffee.size() / 2), {}, {}), ends},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadError(c.bytes), c.cause) << c.what;

  Bitmap image;
  FileInfo params;
  try {
    LoadFromMemory(head(coffee.size() / 2), "half.jxl", image, params);
    ADD_FAILURE() << "loaded";
  } catch (const ImageFileError& e) {
    EXPECT_EQ(std::string(e.what()), "half.jxl: " + ends);
  }
  EXPECT_TRUE(image.IsEmpty());

  struct LimitGuard {
    int64_t saved = Settings().maxPixels;
    ~LimitGuard() { Settings().maxPixels = saved; }
  } guard;
  Settings().maxPixels = 100'000;
  EXPECT_EQ(ReadError(coffee), "the image is 600 x 400 pixels (0.2 megapixels), above the limit of 0.1 megapixels");
}

}  // namespace
}  // namespace mondoray
