/*
 * Exercises the TIFF reader and writer against libtiff and its command-line tools. It covers round
 * trips of every layout the writer produces, and files rewritten by tiffcp with tiles, separate
 * planes and other compressions. Hand-built files from WriteRawTiff test each reader conversion,
 * and refused files must give messages that name the file. Parts that need tiffinfo or tiffcp
 * check for the tool with HasTool first, then skip that step or the whole test.
 */
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdlib>
#include <cstring>

#include "engine/errors.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/image_io.h"
#include "imagefiles/le_bytes.h"
#include "test_support.h"

namespace mondoray {
namespace {

// The caller's FileInfo receives what the file reports when one is given; otherwise a local one
// takes it and is dropped.
Bitmap Load(const std::string& path, FileInfo* params = nullptr) {
  Bitmap image;
  FileInfo own;
  LoadFromFileAuto(path, image, params ? *params : own);
  return image;
}

// Asks the shell's command -v, which exits with status 0 only when the tool is found on the PATH.
bool HasTool(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

// A TIFF written directly through libtiff, one strip of the given interleaved samples.
struct RawTiff {
  // Defaults describe a 2 x 1 grey image at 8 bits; the tests fill every field positionally in
  // this order.
  uint32_t width = 2, height = 1;
  uint16_t samples = 1, bits = 8, photometric = PHOTOMETRIC_MINISBLACK;
  uint16_t extra = 0;  // EXTRASAMPLE_* of one extra sample, 0 for none
  std::vector<uint16_t> colormap;  // red, green, blue tables one after the other
  // Interleaved samples of the single strip, already packed as the file stores them; the length is
  // not checked against the dimensions.
  std::vector<uint8_t> data;
};
// Rows per strip equals the height, so strip 0 holds the whole image.
void WriteRawTiff(const std::string& path, const RawTiff& t) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, t.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, t.height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, t.samples);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, t.bits);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, t.photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, t.height);
  // The extra sample count is fixed at one.
  if (t.extra) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &t.extra);
  if (!t.colormap.empty()) {
    // Each table takes a third of the vector; for the 2-bit images below that is 4 entries each.
    const size_t n = t.colormap.size() / 3;
    TIFFSetField(tif, TIFFTAG_COLORMAP, t.colormap.data(), t.colormap.data() + n, t.colormap.data() + 2 * n);
  }
  // A non-const copy, since TIFFWriteEncodedStrip takes a non-const buffer.
  std::vector<uint8_t> data = t.data;
  TIFFWriteEncodedStrip(tif, 0, data.data(), static_cast<tmsize_t>(data.size()));
  TIFFClose(tif);
}

TEST(Tiff, EveryWritableLayoutReadsBackIdenticallyAndPassesTiffinfo) {
  test::ScratchDir dir;
  // Values wrap in uint8_t: at x = 36 red is 36 * 29 = 1044, stored as 20.
  auto pattern = [](int x, int y) { return Rgb{uint8_t(x * 29), uint8_t(y * 53), uint8_t(x * y * 7)}; };
  struct Case {
    PixelFormat format;
    bool alpha;
  };
  // Bilevel and Palette8 are only tried without alpha.
  for (Case c : {Case{PixelFormat::Rgb24, false}, Case{PixelFormat::Rgb24, true}, Case{PixelFormat::Grey8, false}, Case{PixelFormat::Grey8, true}, Case{PixelFormat::Grey16, false},
                 Case{PixelFormat::Grey16, true}, Case{PixelFormat::Rgb48, false}, Case{PixelFormat::Rgb48, true}, Case{PixelFormat::Bilevel, false}, Case{PixelFormat::Palette8, false}}) {
    Bitmap image;
    // Built as RGB first; the bilevel and palette cases then reallocate, and the others convert
    // with SetPixelFormat.
    test::MakeRGB(image, 37, 9, pattern);
    if (c.format == PixelFormat::Bilevel) {
      image.Allocate(37, 9, PixelFormat::Bilevel);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x) SetBit(image.GetScanLine(y), x, (x * y) % 5 == 1);
    } else if (c.format == PixelFormat::Palette8) {
      image.Allocate(37, 9, PixelFormat::Palette8);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x) image.GetScanLine(y)[x] = static_cast<uint8_t>(x * 7 + y);
      for (int i = 0; i < 256; ++i) image.SetPalette(i, Rgb{uint8_t(i), uint8_t(3 * i), uint8_t(255 - i)});
    } else {
      image.SetPixelFormat(c.format);
    }
    // A value whose two bytes differ, so a path that kept only one byte of the sample would not
    // read it back.
    if (c.format == PixelFormat::Grey16) reinterpret_cast<uint16_t*>(image.GetScanLine(4))[5] = 0x1234;
    if (c.alpha) {
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x) image.AlphaChannel().GetScanLine(y)[x] = static_cast<uint8_t>(x * 6 + y);
      image.AlphaChannel().SetFull(false);
    }
    FileInfo params;
    // Different horizontal and vertical resolutions, so swapping the two would fail the checks
    // below.
    params.dpiX = 240;
    params.dpiY = 120;
    const std::string path = dir.Path("out.tif");
    SaveToFile(path, image, params, WriteOptions{});
    FileInfo read;
    Bitmap again = Load(path, &read);
    EXPECT_TRUE(test::SamePixels(image, again)) << PixelFormatName(c.format) << " alpha " << c.alpha;
    EXPECT_EQ(read.dpiX, 240);
    EXPECT_EQ(read.dpiY, 120);
    // tiffinfo -D also reads the image data, so its exit status checks more of the file than the
    // tags.
    if (HasTool("tiffinfo")) {
      EXPECT_EQ(std::system(("tiffinfo -D " + path + " >/dev/null 2>&1").c_str()), 0) << PixelFormatName(c.format);
    }
  }
}

TEST(Tiff, TilesPlanesAndOtherCompressionsReadTheSame) {
  if (!HasTool("tiffcp")) GTEST_SKIP() << "tiffcp missing";
  test::ScratchDir dir;
  Bitmap image;
  test::MakeRGB(image, 45, 33, [](int x, int y) { return Rgb{uint8_t(x * 5), uint8_t(y * 7), uint8_t(x ^ y)}; });
  // tiffcp splits planes of 8-bit samples only; tiles and strips are tried at 16 bits too.
  struct Variant {
    PixelFormat format;
    const char* options;
  };
  // The tiffcp options are -t for tiles, -p separate for one plane per channel, -c for the
  // compression and -r for the rows per strip.
  for (Variant v : {Variant{PixelFormat::Rgb48, "-t -c lzw"}, Variant{PixelFormat::Rgb48, "-c none -r 1"},
                    Variant{PixelFormat::Rgb24, "-p separate -c packbits -r 7"}, Variant{PixelFormat::Rgb24, "-t -p separate -c zip"}}) {
    Bitmap source;
    source.Assign(image);
    source.SetPixelFormat(v.format);
    if (v.format == PixelFormat::Rgb48)
      for (int i = 0; i < 20; ++i) reinterpret_cast<uint16_t*>(source.GetScanLine(i))[i] = static_cast<uint16_t>(1000 + i);
    SaveToFile(dir.Path("in.tif"), source, FileInfo{}, WriteOptions{});
    const std::string out = dir.Path("variant.tif");
    ASSERT_EQ(std::system(("tiffcp " + std::string(v.options) + " " + dir.Path("in.tif") + " " + out).c_str()), 0);
    // SamePixels requires exact equality for these lossless variants.
    EXPECT_TRUE(test::SamePixels(Load(out), source)) << v.options;
  }
  // JPEG inside TIFF (YCbCr) goes through libtiff's RGBA path: close, not exact.
  SaveToFile(dir.Path("in8.tif"), image, FileInfo{}, WriteOptions{});
  ASSERT_EQ(std::system(("tiffcp -c jpeg:95 " + dir.Path("in8.tif") + " " + dir.Path("jpeg.tif")).c_str()), 0);
  Bitmap jpeg = Load(dir.Path("jpeg.tif"));
  ASSERT_EQ(jpeg.Format(), PixelFormat::Rgb24);
  // A tolerance of 12 levels for JPEG at quality 95.
  EXPECT_NEAR(jpeg.RGBRow(10)[20].r, image.RGBRow(10)[20].r, 12);
  EXPECT_NEAR(jpeg.RGBRow(30)[40].g, image.RGBRow(30)[40].g, 12);
}

TEST(Tiff, ReaderConversions) {
  test::ScratchDir dir;
  const std::string path = dir.Path("raw.tif");

  // Ink values: cyan 255 leaves no red; black 128 halves what is left.
  WriteRawTiff(path, {2, 1, 4, 8, PHOTOMETRIC_SEPARATED, 0, {}, {255, 0, 0, 0, 0, 0, 0, 128}});
  // In pixel 1 only black is set, at 128, so every channel becomes 255 - 128 = 127.
  Bitmap cmyk = Load(path);
  ASSERT_EQ(cmyk.Format(), PixelFormat::Rgb24);
  EXPECT_EQ(cmyk.RGBRow(0)[0], (Rgb{255, 255, 0}));
  EXPECT_EQ(cmyk.RGBRow(0)[1], (Rgb{127, 127, 127}));

  // Associated alpha is premultiplied in the file and not in the buffer.
  WriteRawTiff(path, {2, 1, 4, 8, PHOTOMETRIC_RGB, EXTRASAMPLE_ASSOCALPHA, {}, {50, 100, 0, 128, 9, 9, 9, 0}});
  Bitmap assoc = Load(path);
  // Unpremultiplied and rounded: 100 * 255 / 128 = 199.2 becomes 199, and 50 * 255 / 128 = 99.6
  // becomes 100.
  EXPECT_EQ(assoc.RGBRow(0)[0], (Rgb{0, 199, 100}));
  EXPECT_EQ(assoc.AlphaChannel().GetScanLine(0)[0], 128);
  // A fully transparent pixel keeps its zero alpha; its colour is not checked.
  EXPECT_EQ(assoc.AlphaChannel().GetScanLine(0)[1], 0);

  // Unassociated alpha passes through as it is.
  WriteRawTiff(path, {2, 1, 2, 8, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNASSALPHA, {}, {50, 10, 60, 255}});
  // Two samples per pixel, grey then alpha: pixel 0 is grey 50 with alpha 10.
  Bitmap grey = Load(path);
  ASSERT_EQ(grey.Format(), PixelFormat::Grey8);
  EXPECT_EQ(grey.GetScanLine(0)[0], 50);
  EXPECT_EQ(grey.AlphaChannel().GetScanLine(0)[0], 10);

  // Min-is-white grey is inverted, at 8 and at 4 bits.
  WriteRawTiff(path, {2, 1, 1, 8, PHOTOMETRIC_MINISWHITE, 0, {}, {0, 200}});
  Bitmap white = Load(path);
  // Inverted: 255 - 0 = 255 and 255 - 200 = 55.
  EXPECT_EQ(white.GetScanLine(0)[0], 255);
  EXPECT_EQ(white.GetScanLine(0)[1], 55);
  // One byte holds both 4-bit pixels, 0 and 15, which read as 255 and 0 after inversion and
  // scaling to 8 bits.
  WriteRawTiff(path, {2, 1, 1, 4, PHOTOMETRIC_MINISWHITE, 0, {}, {0x0F}});
  Bitmap four = Load(path);
  EXPECT_EQ(four.GetScanLine(0)[0], 255);
  EXPECT_EQ(four.GetScanLine(0)[1], 0);

  // A palette at 2 bits, once with 16-bit colour values and once with 8-bit ones.
  std::vector<uint16_t> map16 = {0xFFFF, 0, 0, 0x8080, 0, 0xFFFF, 0, 0, 0, 0, 0xFFFF, 0};
  // The byte 0x24 splits into the 2-bit indices 0, 2 and 1 for the three pixels, with two bits
  // left over.
  WriteRawTiff(path, {3, 1, 1, 2, PHOTOMETRIC_PALETTE, 0, map16, {0x24}});
  Bitmap palette = Load(path);
  ASSERT_EQ(palette.Format(), PixelFormat::Palette8);
  EXPECT_EQ(palette.GetScanLine(0)[1], 2);
  EXPECT_EQ(palette.GetPalette(0), (Rgb{0, 0, 255}));
  EXPECT_EQ(palette.GetPalette(2), (Rgb{255, 0, 0}));
  // Entry 3's red of 0x8080 reads as 128.
  EXPECT_EQ(palette.GetPalette(3), (Rgb{0, 0, 128}));
  std::vector<uint16_t> map8 = {255, 0, 0, 128, 0, 255, 0, 0, 0, 0, 255, 0};
  WriteRawTiff(path, {3, 1, 1, 2, PHOTOMETRIC_PALETTE, 0, map8, {0x24}});
  // Every entry of this map fits in 8 bits and the same 128 is expected, so the reader must tell
  // an 8-bit map from a 16-bit one.
  EXPECT_EQ(Load(path).GetPalette(3), (Rgb{0, 0, 128}));
}

// Returns the message of the ImageFileError a load throws, or "loaded" when it succeeds; other
// exceptions pass through.
std::string LoadError(const std::string& path) {
  try {
    Load(path);
  } catch (const ImageFileError& e) {
    return e.what();
  }
  return "loaded";
}

TEST(Tiff, HostileAndBrokenFilesGiveAClearError) {
  test::ScratchDir dir;
  const std::string huge = dir.Path("huge.tif");
  // The header claims 100000 x 100000 with only 100 bytes of data. The size check, 10^10 pixels
  // shown as 10000.0 megapixels, must refuse it before any decoding.
  WriteRawTiff(huge, {100000, 100000, 1, 8, PHOTOMETRIC_MINISBLACK, 0, {}, std::vector<uint8_t>(100, 0)});
  EXPECT_NE(LoadError(huge).find("huge.tif: the image is 100000 x 100000 pixels (10000.0 megapixels), above the limit"),
            std::string::npos);

  // Cut in half: a clear error naming the file.
  Bitmap source;
  test::MakeGray(source, 64, 64, [](int x, int y) { return uint8_t(x * y); });
  SaveToFile(dir.Path("whole.tif"), source, FileInfo{}, WriteOptions{});
  std::vector<uint8_t> bytes = ReadWholeFile(dir.Path("whole.tif"));
  // Half the bytes; LoadFromMemory takes the name separately, and the message must start with it.
  bytes.resize(bytes.size() / 2);
  Bitmap image;
  FileInfo params;
  try {
    LoadFromMemory(bytes, "half.tif", image, params);
    ADD_FAILURE() << "loaded";
  } catch (const ImageFileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("half.tif: ", 0), 0u) << e.what();
  }

  const std::string text = dir.Path("notes.tif");
  FILE* f = std::fopen(text.c_str(), "wb");
  std::fputs("not a picture at all", f);
  std::fclose(f);
  EXPECT_NE(LoadError(text).find("notes.tif: not a readable TIFF file"), std::string::npos) << LoadError(text);

  // The fax sample's one strip said to be half its length: the decoder runs out of data and
  // would fill the lower half of the page with white.
  std::vector<uint8_t> fax = ReadWholeFile(test::SamplePath("tiff_1bit_g4_fax_1728x2292.tif"));
  // Offset of the first directory, read from the header as little-endian, as the fax sample is
  // stored.
  const uint32_t directory = LE32(&fax[4]);
  for (uint32_t i = 0, entries = LE16(&fax[directory]); i < entries; ++i) {
    // Entries are 12 bytes each after the 2-byte count, with the tag in the first two bytes and a
    // single value at byte 8.
    uint8_t* entry = &fax[directory + 2 + 12 * i];
    // Halving the byte count leaves the data in the file but tells the decoder to stop halfway.
    if (LE16(entry) == TIFFTAG_STRIPBYTECOUNTS) PutLE32(entry + 8, LE32(entry + 8) / 2);
  }
  WriteBytes(dir.Path("half-fax.tif"), fax);
  EXPECT_NE(LoadError(dir.Path("half-fax.tif"))
                .find("half-fax.tif: the image data ends before the picture is complete (Fax4Decode: Premature EOF"),
            std::string::npos)
      << LoadError(dir.Path("half-fax.tif"));
}

}  // namespace
}  // namespace mondoray
