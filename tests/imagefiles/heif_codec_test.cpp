#include <gtest/gtest.h>
// The HEIF and AVIF reader: pixels against libheif's own converter, the choice of format by
// brands, profiles and metadata, and files that must be refused cleanly. Files with EXIF, XMP,
// deep samples or premultiplied alpha are made by libheif's encoder in the test.

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "engine/errors.h"
#include "imagefiles/colour_profile.h"
#include "imagefiles/exif_block.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/format_table.h"
#include "imagefiles/image_io.h"
#include "shell/auto_convert.h"
#include "shell/session.h"
#include "test_support.h"

namespace mondoray {
namespace {

struct Loaded {
  Bitmap image;
  FileInfo params;
};

Loaded LoadBytes(std::span<const uint8_t> bytes, const std::string& name) {
  Loaded loaded;
  LoadFromMemory(bytes, name, loaded.image, loaded.params);
  return loaded;
}

Loaded Load(const std::string& path) { return LoadBytes(ReadWholeFile(path), path); }

// How two pictures' samples differ (colour compared as 24-bit RGB, and alpha): the mean and
// largest difference, and the mean of a's sample minus b's.
struct Difference {
  double mean = 0;
  int max = 0;
  double bias = 0;
};
Difference Compare(const Bitmap& a, const Bitmap& b) {
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  EXPECT_EQ(a.HasAlphaChannel(), b.HasAlphaChannel());
  if (a.Width() != b.Width() || a.Height() != b.Height()) return {1e9, 255};
  Bitmap x, y;
  x.Assign(a);
  y.Assign(b);
  x.SetPixelFormat(PixelFormat::Rgb24);
  y.SetPixelFormat(PixelFormat::Rgb24);
  Difference d;
  int64_t sum = 0, signedSum = 0, count = 0;
  auto add = [&](const uint8_t* p, const uint8_t* q, int n) {
    for (int i = 0; i < n; ++i) {
      const int diff = int(p[i]) - int(q[i]);
      sum += std::abs(diff);
      signedSum += diff;
      d.max = std::max(d.max, std::abs(diff));
    }
    count += n;
  };
  for (int row = 0; row < x.Height(); ++row) {
    add(x.GetScanLine(row), y.GetScanLine(row), 3 * x.Width());
    if (x.HasAlphaChannel() && y.HasAlphaChannel())
      add(x.AlphaChannel().GetScanLine(row), y.AlphaChannel().GetScanLine(row), x.Width());
  }
  d.mean = static_cast<double>(sum) / static_cast<double>(count);
  d.bias = static_cast<double>(signedSum) / static_cast<double>(count);
  return d;
}

// The picture as libheif's converter writes it, read back through the PNG reader. A file of
// several pictures gives one PNG each in file order; in these samples the primary comes first.
Bitmap ConverterPicture(const std::string& source, const test::ScratchDir& dir) {
  const std::string out = dir.Path(std::filesystem::path(source).filename().string() + ".png");
  const test::CliResult run = test::RunProgram({"heif-convert", "--quiet", source, out});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return test::LoadImage(std::filesystem::exists(out) ? out : out.substr(0, out.size() - 4) + "-1.png");
}

// A file made by libheif's encoder (x265 for HEIC) from a JPEG or PNG.
std::string Encode(const std::string& source, const std::string& out, const std::vector<std::string>& options) {
  std::vector<std::string> args{"heif-enc"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {source, "-o", out});
  const test::CliResult run = test::RunProgram(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return out;
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Where what first occurs in data; the test stops when it does not.
size_t Find(const std::vector<uint8_t>& data, std::span<const uint8_t> what) {
  const auto at = std::search(data.begin(), data.end(), what.begin(), what.end());
  if (at == data.end()) throw std::runtime_error("the bytes to patch are not in the file");
  return static_cast<size_t>(at - data.begin());
}
size_t Find(const std::vector<uint8_t>& data, std::string_view what) { return Find(data, Bytes(what)); }

uint32_t BE32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
void PutBE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

struct SampleCase {
  const char* file;
  const char* fileType;
  int width, height;  // as shown
  PixelFormat format;
  bool alpha;
  // Against the converter: none at 8 bits, the same decode; deep samples reach 8 bits by
  // another rounding on the converter's 16-bit PNG route.
  int maxDifference;
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.file; }

class HeifSample : public testing::TestWithParam<SampleCase> {};

TEST_P(HeifSample, ReadsAsLibheifsConverterAndConvertsToGrey) {
  const SampleCase& c = GetParam();
  if (!test::HaveProgram("heif-convert")) GTEST_SKIP() << "heif-convert missing";
  const std::string path = test::SamplePath(c.file);
  const Loaded loaded = Load(path);
  EXPECT_EQ(loaded.params.fileType, c.fileType);
  EXPECT_EQ(loaded.image.Width(), c.width);
  EXPECT_EQ(loaded.image.Height(), c.height);
  EXPECT_EQ(PixelFormatName(loaded.image.Format()), PixelFormatName(c.format));
  EXPECT_EQ(loaded.image.HasAlphaChannel(), c.alpha);
  EXPECT_EQ(loaded.params.loadWarning, "");

  test::ScratchDir dir;
  const Difference d = Compare(loaded.image, ConverterPicture(path, dir));
  EXPECT_LE(d.max, c.maxDifference);
  EXPECT_LE(d.mean, c.maxDifference / 2.0);
  // Deep samples are rounded here and truncated on the converter's route: never below it.
  EXPECT_GE(d.bias, 0.0);

  Session session;
  session.afterLoad = [](Processor& proc) { AutoConvert(proc); };
  session.Open(path);
  EXPECT_EQ(session.Image().Width(), c.width);
  EXPECT_EQ(session.Image().Height(), c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, HeifSample,
    testing::Values(SampleCase{"heic_example_1280x854.heic", "HEIF", 1280, 854, PixelFormat::Rgb24, false, 0},
                    SampleCase{"heic_p3_coffee_600x400.heic", "HEIF", 600, 400, PixelFormat::Rgb24, false, 0},
                    SampleCase{"avif_kimono_722x1024.avif", "AVIF", 722, 1024, PixelFormat::Rgb24, false, 0},
                    // Stored 1024 x 722 with a quarter turn.
                    SampleCase{"avif_kimono_irot_722x1024.avif", "AVIF", 722, 1024, PixelFormat::Rgb24, false, 0},
                    SampleCase{"avif_fox_10bit_1204x800.avif", "AVIF", 1204, 800, PixelFormat::Rgb24, false, 1},
                    // Coded as luma only.
                    SampleCase{"avif_fox_mono_1204x800.avif", "AVIF", 1204, 800, PixelFormat::Grey8, false, 0},
                    SampleCase{"avif_plum_alpha_128x128.avif", "AVIF", 128, 128, PixelFormat::Rgb24, true, 0}));

TEST(Heif, RotatedFileShowsAsTheUprightOne) {
  // The same drawing encoded upright and turned with a rotation property: only the coding's
  // losses differ (a mean of 3). Turned the wrong way round the mean is above 50.
  const Loaded upright = Load(test::SamplePath("avif_kimono_722x1024.avif"));
  const Loaded turned = Load(test::SamplePath("avif_kimono_irot_722x1024.avif"));
  EXPECT_LT(Compare(upright.image, turned.image).mean, 6.0);
}

// An ftyp box with the major brand first, then the compatible ones.
std::vector<uint8_t> Ftyp(std::vector<std::string_view> brands) {
  std::vector<uint8_t> box(8);
  PutBE32(box.data(), static_cast<uint32_t>(12 + 4 * brands.size()));
  std::copy_n("ftyp", 4, box.begin() + 4);
  for (size_t i = 0; i < brands.size(); ++i) {
    box.insert(box.end(), brands[i].begin(), brands[i].end());
    if (i == 0) box.insert(box.end(), 4, 0);  // minor version
  }
  return box;
}

TEST(Heif, BrandsDecideTheFormat) {
  struct Case {
    std::vector<uint8_t> head;
    const char* codec;  // nullptr: neither
  };
  std::vector<uint8_t> cutShort = Ftyp({"mif1"});  // a 16-byte box: what follows is not a brand
  const std::vector<uint8_t> afterBox = Bytes("avif");
  cutShort.insert(cutShort.end(), afterBox.begin(), afterBox.end());
  std::vector<uint8_t> tooShort = Ftyp({"avif"});
  tooShort.resize(10);
  const Case cases[] = {
      {Ftyp({"heic", "mif1", "heic"}), "HEIF"},
      {Ftyp({"mif1", "mif1", "heic", "hevc"}), "HEIF"},
      {Ftyp({"msf1", "hevc"}), "HEIF"},
      {Ftyp({"mif1", "mif1", "miaf"}), "HEIF"},
      {Ftyp({"avif", "avif", "mif1", "miaf", "MA1B"}), "AVIF"},
      {Ftyp({"mif1", "mif1", "miaf", "avif"}), "AVIF"},
      {Ftyp({"avis", "msf1", "avis"}), "AVIF"},
      {Ftyp({"isom", "isom", "mp41"}), nullptr},
      {cutShort, "HEIF"},
      {tooShort, nullptr},
  };
  for (const Case& c : cases) {
    const ImageCodec* codec = CodecForContent(c.head);
    EXPECT_EQ(codec ? std::string(codec->name) : "neither", c.codec ? c.codec : "neither")
        << std::string(c.head.begin() + 8, c.head.begin() + std::min<size_t>(c.head.size(), 12));
  }

  // The content outweighs the name, and the reader names what it found whichever entry called it.
  const std::vector<uint8_t> avif = ReadWholeFile(test::SamplePath("avif_plum_alpha_128x128.avif"));
  EXPECT_EQ(CodecForFile(avif, ".heic")->name, "AVIF");
  Bitmap image;
  FileInfo params;
  CodecForExtension(".heic")->read(avif, image, params, ReadOptions{});
  EXPECT_EQ(params.fileType, "AVIF");
}

TEST(Heif, ProfileExifAndXmpAreHandedOver) {
  const std::vector<uint8_t> p3 = ReadWholeFile(test::SamplePath("display_p3.icc"));
  EXPECT_EQ(Load(test::SamplePath("heic_p3_coffee_600x400.heic")).params.iccProfile, p3);

  if (!test::HaveProgram("heif-enc")) GTEST_SKIP() << "heif-enc missing";
  test::ScratchDir dir;
  const Loaded jpeg = Load(test::SamplePath("jpeg_xmp_iptc_canon_s40_480x360.jpg"));
  ASSERT_TRUE(jpeg.params.hasExif);
  ASSERT_FALSE(jpeg.params.xmpData.empty());
  const std::string canon =
      Encode(test::SamplePath("jpeg_xmp_iptc_canon_s40_480x360.jpg"), dir.Path("canon.heic"), {"-q", "50"});
  const Loaded heic = Load(canon);
  EXPECT_TRUE(heic.params.hasExif);
  EXPECT_EQ(heic.params.exifData, jpeg.params.exifData);
  EXPECT_EQ(heic.params.xmpData, jpeg.params.xmpData);
  EXPECT_TRUE(heic.params.exifThumbnail.IsEmpty());

  // The encoder writes the TIFF header right after the offset field (offset 0); cameras put
  // "Exif\0\0" between them and say so in the offset. Rewritten that way in place, the block
  // loses its last 6 bytes (thumbnail data).
  const std::vector<uint8_t>& exif = jpeg.params.exifData;
  std::vector<uint8_t> prefixed = ReadWholeFile(canon);
  const size_t item = Find(prefixed, exif) - 4;
  const uint8_t header[] = {0, 0, 0, 6, 'E', 'x', 'i', 'f', 0, 0};
  std::copy(std::begin(header), std::end(header), prefixed.begin() + static_cast<long>(item));
  std::copy(exif.begin(), exif.end() - 6, prefixed.begin() + static_cast<long>(item + 10));
  EXPECT_EQ(LoadBytes(prefixed, "prefixed.heic").params.exifData,
            std::vector<uint8_t>(exif.begin(), exif.end() - 6));

  // The encoder keeps the JPEG's orientation 6 in the EXIF block without a rotation property:
  // the picture shows as stored, the EXIF orientation is not applied on top.
  const Loaded turned =
      Load(Encode(test::SamplePath("panasonic_gf1_640x428_orient6.jpg"), dir.Path("turned.heic"), {"-q", "50"}));
  EXPECT_EQ(turned.image.Width(), 640);
  EXPECT_EQ(turned.image.Height(), 428);
  ASSERT_TRUE(turned.params.hasExif);
  EXPECT_EQ(ReadExifBlock(turned.params.exifData)->orientation, 6);
}

// The kimono AVIF with its pixel-aspect property replaced by an nclx colour description. The
// new box is 3 bytes longer; the handler's name gives up 3 bytes so that no data offset moves.
std::vector<uint8_t> KimonoWithNclx(int primaries, int transfer) {
  std::vector<uint8_t> file = ReadWholeFile(test::SamplePath("avif_kimono_722x1024.avif"));
  const size_t handler = Find(file, "hdlr") - 4;
  const uint32_t handlerSize = BE32(&file[handler]);
  PutBE32(&file[handler], handlerSize - 3);
  file.erase(file.begin() + static_cast<long>(handler + handlerSize - 4),
             file.begin() + static_cast<long>(handler + handlerSize - 1));  // keeps the name's final NUL
  for (std::string_view container : {"iprp", "ipco"}) {
    const size_t box = Find(file, container) - 4;
    PutBE32(&file[box], BE32(&file[box]) + 3);
  }
  std::vector<uint8_t> colr = {0, 0, 0, 19, 'c', 'o', 'l', 'r', 'n', 'c', 'l', 'x'};
  // Primaries, transfer and matrix (BT.601) as 16-bit numbers, then the full-range flag.
  colr.insert(colr.end(), {0, static_cast<uint8_t>(primaries), 0, static_cast<uint8_t>(transfer), 0, 6, 0x80});
  const size_t pasp = Find(file, "pasp") - 4;
  file.erase(file.begin() + static_cast<long>(pasp), file.begin() + static_cast<long>(pasp + 16));
  file.insert(file.begin() + static_cast<long>(pasp), colr.begin(), colr.end());
  return file;
}

TEST(Heif, CodedColourDescriptionBecomesAProfile) {
  struct Case {
    int primaries, transfer;
    bool profile;
    const char* warning;
  };
  const Case cases[] = {
      {1, 13, false, ""},  // sRGB
      {12, 13, true, ""},  // Display P3
      {9, 16, true, "the picture is HDR (PQ transfer); its highlights were clipped to SDR sRGB"},
      {9, 18, true, "the picture is HDR (HLG transfer); its highlights were clipped to SDR sRGB"},
  };
  for (const Case& c : cases) {
    const Loaded loaded = LoadBytes(KimonoWithNclx(c.primaries, c.transfer), "nclx.avif");
    bool hdr = false;
    EXPECT_EQ(loaded.params.iccProfile, ProfileFromNclx(c.primaries, c.transfer, hdr)) << c.primaries;
    EXPECT_EQ(loaded.params.iccProfile.empty(), !c.profile) << c.primaries;
    EXPECT_EQ(loaded.params.loadWarning, c.warning) << c.primaries << " " << c.transfer;
  }
}

// A PNG chunk with its length and CRC.
std::vector<uint8_t> PngChunk(std::string_view type, std::span<const uint8_t> data) {
  std::vector<uint8_t> chunk(4);
  PutBE32(chunk.data(), static_cast<uint32_t>(data.size()));
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  uint32_t crc = static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
  chunk.resize(chunk.size() + 4);
  PutBE32(&chunk[chunk.size() - 4], crc);
  return chunk;
}

TEST(Heif, DeepSamplesWithAProfileAreConvertedBeforeReducing) {
  if (!test::HaveProgram("heif-enc") || !test::HaveProgram("heif-convert")) GTEST_SKIP() << "libheif tools missing";
  test::ScratchDir dir;
  // A 16-bit PNG sample tagged with Display P3 (iCCP after IHDR), encoded at 12 bits.
  const std::vector<uint8_t> p3 = ReadWholeFile(test::SamplePath("display_p3.icc"));
  std::vector<uint8_t> iccp = Bytes(std::string_view("P3\0\0", 4));
  uLongf packedSize = compressBound(static_cast<uLong>(p3.size()));
  std::vector<uint8_t> packed(packedSize);
  ASSERT_EQ(compress(packed.data(), &packedSize, p3.data(), static_cast<uLong>(p3.size())), Z_OK);
  iccp.insert(iccp.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
  std::vector<uint8_t> png = ReadWholeFile(test::SamplePath("png16_rgb_cr2_64x48.png"));
  const std::vector<uint8_t> chunk = PngChunk("iCCP", iccp);
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
  WriteBytes(dir.Path("p3.png"), png);
  const std::string heic = Encode(dir.Path("p3.png"), dir.Path("p3.heic"), {"-b", "12", "-q", "95"});

  const Loaded loaded = Load(heic);
  EXPECT_TRUE(loaded.params.iccConverted);
  EXPECT_EQ(loaded.params.iccProfile, p3);
  EXPECT_EQ(loaded.params.loadWarning, "");
  // The converter's 16-bit PNG keeps the profile; the core converts it at 16 bits too.
  const Difference d = Compare(loaded.image, ConverterPicture(heic, dir));
  EXPECT_LE(d.max, 1);
  EXPECT_LT(d.mean, 0.5);

  // A profile that cannot be used: one warning, and the picture as it is, with no profile left
  // for the core to try again.
  std::vector<uint8_t> broken = ReadWholeFile(heic);
  broken[Find(broken, p3) + 36] = 'x';  // the profile's signature
  const Loaded fallback = LoadBytes(broken, "broken.heic");
  EXPECT_FALSE(fallback.params.iccConverted);
  EXPECT_TRUE(fallback.params.iccProfile.empty());
  const std::string notUsed = "the embedded colour profile is not used: ";
  EXPECT_EQ(fallback.params.loadWarning.rfind(notUsed, 0), 0u) << fallback.params.loadWarning;
  EXPECT_EQ(fallback.params.loadWarning.find(notUsed, 1), std::string::npos) << fallback.params.loadWarning;
  EXPECT_EQ(fallback.image.Width(), 64);
}

TEST(Heif, PremultipliedAlphaIsDividedOut) {
  if (!test::HaveProgram("heif-enc")) GTEST_SKIP() << "heif-enc missing";
  test::ScratchDir dir;
  auto colour = [](int x, int y) { return Rgb{uint8_t(40 + x * 9), uint8_t(200 - y * 11), uint8_t(x * y * 3)}; };
  auto opacity = [](int x, int y) { return uint8_t(128 + x * 4 + y); };
  Bitmap premultiplied;
  test::MakeRGB(premultiplied, 24, 16, [&](int x, int y) {
    const Rgb c = colour(x, y);
    const int a = opacity(x, y);
    return Rgb{uint8_t((c.b * a + 127) / 255), uint8_t((c.g * a + 127) / 255), uint8_t((c.r * a + 127) / 255)};
  });
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) premultiplied.AlphaChannel().GetScanLine(y)[x] = opacity(x, y);
  premultiplied.AlphaChannel().SetFull(false);
  SaveToFile(dir.Path("premultiplied.png"), premultiplied, FileInfo{}, WriteOptions{});
  const std::string heic = Encode(dir.Path("premultiplied.png"), dir.Path("premultiplied.heic"),
                                  {"-L", "-p", "chroma=444", "--matrix_coefficients=0", "--premultiplied-alpha"});

  const Loaded loaded = Load(heic);
  ASSERT_TRUE(loaded.image.HasAlphaChannel());
  Bitmap expected;
  test::MakeRGB(expected, 24, 16, colour);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) expected.AlphaChannel().GetScanLine(y)[x] = opacity(x, y);
  // The encoder's lossless mode is off by one here and there, which division by alpha doubles.
  EXPECT_LE(Compare(loaded.image, expected).max, 3);
}

TEST(Heif, HostileAndBrokenFilesGiveAClearError) {
  const std::vector<uint8_t> coffee = ReadWholeFile(test::SamplePath("heic_p3_coffee_600x400.heic"));
  const std::vector<uint8_t> example = ReadWholeFile(test::SamplePath("heic_example_1280x854.heic"));
  const std::vector<uint8_t> kimono = ReadWholeFile(test::SamplePath("avif_kimono_722x1024.avif"));

  std::vector<uint8_t> huge = coffee;  // its one ispe box says 20000 x 20000
  const size_t ispe = Find(huge, "ispe");
  PutBE32(&huge[ispe + 8], 20000);
  PutBE32(&huge[ispe + 12], 20000);
  std::vector<uint8_t> vvc = coffee;  // an item type libheif does not know
  std::copy_n("vvc1", 4, vvc.begin() + static_cast<long>(Find(vvc, "hvc1")));
  std::vector<uint8_t> damaged = kimono;  // the start of the AV1 data zeroed
  std::fill_n(damaged.begin() + static_cast<long>(Find(damaged, "mdat") + 4), 16, uint8_t{0});
  std::vector<uint8_t> noMeta = Ftyp({"heic", "mif1", "heic"});
  noMeta.resize(200, 0x5A);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* cause;
  };
  const Case cases[] = {
      {"huge.heic", huge, "the image is 20000 x 20000 pixels (400.0 megapixels), above the limit"},
      {"cut.heic", {example.begin(), example.begin() + static_cast<long>(example.size() / 2)},
       "the HEIF file is truncated (Invalid input: Unexpected end of file"},
      {"cut.avif", {kimono.begin(), kimono.begin() + static_cast<long>(kimono.size() * 9 / 10)},
       "the AVIF file is truncated (Invalid input: Unexpected end of file"},
      {"vvc.heic", vvc,
       "the HEIF file uses a feature libheif cannot read (Unsupported feature: Unsupported image type)"},
      {"damaged.avif", damaged, "corrupt AVIF data (Decoder plugin generated an error"},
      {"nometa.heic", noMeta, "corrupt HEIF data (Invalid input: No 'meta' box)"},
  };
  for (const Case& c : cases) {
    try {
      LoadBytes(c.bytes, c.name);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const ImageFileError& e) {
      EXPECT_EQ(std::string(e.what()).find(std::string(c.name) + ": " + c.cause), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace mondoray
