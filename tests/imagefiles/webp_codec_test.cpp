// The WebP reader against libwebp's own tools: the samples and fixtures made with cwebp and
// webpmux at test time read to the pixels dwebp gives, with alpha, the first picture of an
// animation, the metadata chunks, and clear errors for damaged files.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/processor.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/format_table.h"
#include "imagefiles/image_io.h"
#include "shell/auto_convert.h"
#include "test_support.h"

namespace mondoray {
namespace {

// What a read returns: the pixels and the FileInfo the codec filled.
struct Read {
  Bitmap bitmap;
  FileInfo params;
};

// Through the codec the content names, without the colour conversion of a load.
Read ReadBytes(std::span<const uint8_t> data) {
  Read read;
  // An empty extension leaves the choice of codec to the content.
  const ImageCodec* codec = CodecForFile(data, "");
  EXPECT_NE(codec, nullptr);
  // Returns an empty result after the failed expectation instead of calling through a null codec.
  if (!codec) return read;
  EXPECT_EQ(codec->name, "WebP");
  // Calls the codec itself, so errors arrive as CodecError with no file name in front.
  codec->read(data, read.bitmap, read.params, ReadOptions{});
  EXPECT_EQ(read.params.fileType, "WebP");
  return read;
}
Read ReadFile(const std::string& path) { return ReadBytes(ReadWholeFile(path)); }

// The cause a read of data throws, or "read".
std::string ReadError(std::span<const uint8_t> data) {
  try {
    ReadBytes(data);
  } catch (const CodecError& e) {
    // Only the cause comes back; callers compare it as exact text or by its start.
    return e.what();
  }
  return "read";
}

void RunTool(const std::vector<std::string>& args) {
  const test::CliResult result = test::RunProgram(args);
  // A fatal assertion in a void helper returns from this helper only, and the calling test goes on
  // after a failed tool run.
  ASSERT_EQ(result.exitCode, 0) << args[0] << ": " << result.err;
}

// What dwebp makes of the file, read back through the PNG reader.
Bitmap Dwebp(const std::string& path, const test::ScratchDir& dir) {
  // Always writes to the same dwebp.png in the scratch directory, replacing the previous result.
  RunTool({"dwebp", "-quiet", path, "-o", dir.Path("dwebp.png")});
  return test::LoadImage(dir.Path("dwebp.png"));
}

void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  // The temporary ofstream is closed at the end of the statement, so the file is complete before
  // the next tool reads it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Pixels and alpha of the width x height rectangle of a at (x0, y0) against the whole of b.
bool SameRegion(const Bitmap& a, int x0, int y0, const Bitmap& b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      // A bitmap without alpha counts as fully opaque, so an opaque region matches one whose alpha
      // is all 255.
      const uint8_t alphaA = a.HasAlphaChannel() ? a.AlphaChannelIfAny()->GetScanLine(y0 + y)[x0 + x] : 255;
      const uint8_t alphaB = b.HasAlphaChannel() ? b.AlphaChannelIfAny()->GetScanLine(y)[x] : 255;
      // Returns at the first differing pixel; b must lie within a at (x0, y0).
      if (!(a.RGBRow(y0 + y)[x0 + x] == b.RGBRow(y)[x]) || alphaA != alphaB) return false;
    }
  return true;
}

TEST(WebpCodec, SamplesReadAsDwebpDecodesThemAndConvertToGrey) {
  // A missing dwebp fails the test instead of skipping it.
  ASSERT_TRUE(test::HaveProgram("dwebp"));
  test::ScratchDir dir;
  const struct {
    const char* file;
    int width, height;
    bool profile;
  } cases[] = {
      {"webp_coffee_600x400.webp", 600, 400, false},
      {"webp_lossless_coffee_600x400.webp", 600, 400, false},
      {"webp_a98_snake_600x450.webp", 600, 450, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test::SamplePath(c.file);
    Read read = ReadFile(path);
    EXPECT_EQ(read.bitmap.Width(), c.width);
    EXPECT_EQ(read.bitmap.Height(), c.height);
    EXPECT_EQ(read.bitmap.Format(), PixelFormat::Rgb24);
    EXPECT_FALSE(read.bitmap.HasAlphaChannel());
    // Both decode with the same library and options: not a sample differs.
    EXPECT_TRUE(test::SamePixels(read.bitmap, Dwebp(path, dir)));
    // An empty warning means the codec reported nothing unusual for the sample.
    EXPECT_EQ(read.params.loadWarning, "");
    if (c.profile) {
      // webpmux extracts the ICC chunk, which must equal the profile the codec returns byte for
      // byte.
      RunTool({"webpmux", "-get", "icc", path, "-o", dir.Path("chunk.icc")});
      EXPECT_EQ(read.params.iccProfile, ReadWholeFile(dir.Path("chunk.icc")));
    } else {
      EXPECT_TRUE(read.params.iccProfile.empty());
    }
    Processor proc(read.bitmap);
    // AutoConvert works on the bitmap through the Processor. The pixel checked afterwards is at
    // (width / 3, height / 2), (200, 200) for the 600 x 400 coffee picture, and it must have three
    // equal channels.
    AutoConvert(proc);
    const Rgb p = read.bitmap.RGBRow(c.height / 2)[c.width / 3];
    EXPECT_TRUE(p.r == p.g && p.g == p.b);
  }
  // The lossless sample and the PNG hold exactly the same picture.
  EXPECT_TRUE(test::SamePixels(ReadFile(test::SamplePath("webp_lossless_coffee_600x400.webp")).bitmap,
                               test::LoadImage(test::SamplePath("coffee_600x400.png"))));
}

// Parts of the tulip photo, whose left edge fades out, as WebP files made by cwebp.
std::string Encode(const test::ScratchDir& dir, const std::string& name, const std::vector<std::string>& options) {
  std::vector<std::string> args{"cwebp", "-quiet"};
  args.insert(args.end(), options.begin(), options.end());
  // The source comes after the caller's options; -crop takes x, y, width and height.
  args.insert(args.end(), {test::SamplePath("png_rgba_riaphotographs_500x500.png"), "-o", dir.Path(name)});
  RunTool(args);
  return dir.Path(name);
}

TEST(WebpCodec, TransparencyReadsAsTheAlphaChannel) {
  ASSERT_TRUE(test::HaveProgram("cwebp"));
  test::ScratchDir dir;
  const Bitmap tulips = test::LoadImage(test::SamplePath("png_rgba_riaphotographs_500x500.png"));
  const struct {
    const char* what;
    std::vector<std::string> options;
    bool lossless;
  } cases[] = {
      {"lossless", {"-lossless", "-exact", "-crop", "0", "100", "64", "48"}, true},
      {"lossy colour with a compressed alpha plane", {"-q", "70", "-crop", "0", "100", "64", "48"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases reuse alpha.webp, which each case overwrites.
    const std::string path = Encode(dir, "alpha.webp", c.options);
    const Read read = ReadFile(path);
    ASSERT_TRUE(read.bitmap.HasAlphaChannel());
    EXPECT_FALSE(read.bitmap.AlphaChannelIfAny()->Full());
    // The fade reaches into the crop: partly transparent pixels are there.
    EXPECT_LT(read.bitmap.AlphaChannelIfAny()->GetScanLine(10)[0], 200);
    EXPECT_TRUE(test::SamePixels(read.bitmap, Dwebp(path, dir)));
    if (c.lossless) {
      // Only the lossless file, made with -exact, must match the source crop at (0, 100) pixel for
      // pixel, colour under transparent pixels included.
      EXPECT_TRUE(SameRegion(tulips, 0, 100, read.bitmap));
    }
  }
}

TEST(WebpCodec, AnAnimationReadsAsItsFirstPictureOnTheCanvas) {
  ASSERT_TRUE(test::HaveProgram("webpmux"));
  test::ScratchDir dir;
  const std::string small = Encode(dir, "small.webp", {"-lossless", "-exact", "-crop", "0", "100", "64", "48"});
  const std::string large = Encode(dir, "large.webp", {"-q", "80", "-crop", "200", "200", "96", "64"});
  const std::string opaque = Encode(dir, "opaque.webp", {"-q", "80", "-noalpha", "-crop", "200", "200", "96", "64"});
  const std::string opaqueSmall =
      Encode(dir, "opaque-small.webp", {"-q", "80", "-noalpha", "-crop", "0", "100", "64", "48"});
  const struct {
    const char* what;
    std::string first, second;
    int x, y;  // of the first frame
    int width, height;  // of the canvas
  } cases[] = {
      // The canvas spans both frames: the first covers a region of it, the rest stays transparent.
      {"a small first frame", small, large, 10, 20, 96, 68},
      {"an opaque small first frame", opaqueSmall, large, 10, 20, 96, 68},
      {"a first frame covering the canvas", large, small, 0, 0, 96, 64},
      {"an opaque first frame covering the canvas", opaque, small, 0, 0, 96, 64},
  };
  // In the first two cases the 64 x 48 frame at (10, 20) reaches 74 x 68, and the 96 x 64 frame at
  // (0, 0) sets the width, so the canvas is 96 x 68.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // webpmux's frame spec: a duration of 100, then the x and y offsets.
    const std::string frame1 = "+100+" + std::to_string(c.x) + "+" + std::to_string(c.y);
    const std::string anim = dir.Path("anim.webp");
    RunTool({"webpmux", "-frame", c.first, frame1, "-frame", c.second, "+100+0+0", "-loop", "0", "-o", anim});
    const Read read = ReadFile(anim);
    // The first frame read on its own is the reference for its region of the canvas.
    const Read first = ReadFile(c.first);
    ASSERT_EQ(read.bitmap.Width(), c.width);
    ASSERT_EQ(read.bitmap.Height(), c.height);
    EXPECT_TRUE(SameRegion(read.bitmap, c.x, c.y, first.bitmap));
    // Alpha is expected when the first frame has it, or when the frame leaves part of the canvas
    // uncovered; here that happens only with the (10, 20) offset.
    EXPECT_EQ(read.bitmap.HasAlphaChannel(), first.bitmap.HasAlphaChannel() || c.x > 0);
    if (c.x > 0) {
      // Both corners lie outside the first frame, which covers x 10 to 73 and y 20 to 67, so they
      // must be fully transparent.
      EXPECT_EQ(read.bitmap.AlphaChannelIfAny()->GetScanLine(0)[0], 0);
      EXPECT_EQ(read.bitmap.AlphaChannelIfAny()->GetScanLine(c.height - 1)[c.width - 1], 0);
    }
    EXPECT_EQ(read.params.loadWarning, "");

    // Cut inside the second frame: the first picture is whole, and the loss is told.
    std::vector<uint8_t> bytes = ReadWholeFile(anim);
    // Dropping the last 100 bytes cuts into the second frame, which is stored after the first.
    bytes.resize(bytes.size() - 100);
    const Read cut = ReadBytes(bytes);
    EXPECT_TRUE(test::SamePixels(cut.bitmap, read.bitmap));
    EXPECT_NE(cut.params.loadWarning, "");
  }
}

TEST(WebpCodec, MetadataChunksAreHandedOver) {
  ASSERT_TRUE(test::HaveProgram("webpmux"));
  test::ScratchDir dir;
  FileInfo jpeg;
  Bitmap ignored;
  LoadFromFileAuto(test::SamplePath("jpeg_xmp_iptc_canon_s40_480x360.jpg"), ignored, jpeg);
  // The assertions stop the test early if the JPEG sample lacks the metadata the cases build on.
  ASSERT_TRUE(jpeg.hasExif);
  ASSERT_FALSE(jpeg.xmpData.empty());
  // The JPEG reader's exifData is taken as the bare TIFF structure; withHeader puts the six-byte
  // Exif identifier of a JPEG segment in front of it.
  const std::vector<uint8_t>& tiff = jpeg.exifData;
  std::vector<uint8_t> withHeader;
  withHeader.reserve(6 + tiff.size());
  for (const char c : {'E', 'x', 'i', 'f', '\0', '\0'}) withHeader.push_back(static_cast<uint8_t>(c));
  withHeader.insert(withHeader.end(), tiff.begin(), tiff.end());
  // 64 bytes that do not form a TIFF structure.
  const std::vector<uint8_t> junk(64, 0x5A);
  WriteFile(dir.Path("xmp.xml"),
            std::span(reinterpret_cast<const uint8_t*>(jpeg.xmpData.data()), jpeg.xmpData.size()));
  // The XMP chunk is set once; each case then adds its EXIF chunk to a copy of this file.
  RunTool({"webpmux", "-set", "xmp", dir.Path("xmp.xml"), test::SamplePath("webp_coffee_600x400.webp"), "-o",
           dir.Path("xmp.webp")});
  const struct {
    const char* what;
    std::vector<uint8_t> chunk;
    bool taken;
  } cases[] = {
      {"the TIFF structure alone", tiff, true},
      {"behind the JPEG segment's header", withHeader, true},
      {"not a TIFF structure", junk, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir.Path("exif.bin"), c.chunk);
    RunTool({"webpmux", "-set", "exif", dir.Path("exif.bin"), dir.Path("xmp.webp"), "-o", dir.Path("meta.webp")});
    const Read read = ReadFile(dir.Path("meta.webp"));
    EXPECT_EQ(read.params.hasExif, c.taken);
    // A taken chunk comes back as the bare TIFF structure, so the header of the second case is
    // removed; a refused one leaves both fields empty.
    EXPECT_EQ(read.params.exifData, c.taken ? tiff : std::vector<uint8_t>{});
    EXPECT_TRUE(read.params.exifThumbnail.IsEmpty());
    // The XMP is handed over unchanged whether or not the EXIF chunk was taken.
    EXPECT_EQ(read.params.xmpData, jpeg.xmpData);
    EXPECT_EQ(read.bitmap.Width(), 600);
  }
}

TEST(WebpCodec, DamagedFilesGiveAClearError) {
  const std::vector<uint8_t> lossy = ReadWholeFile(test::SamplePath("webp_coffee_600x400.webp"));
  const std::vector<uint8_t> lossless = ReadWholeFile(test::SamplePath("webp_lossless_coffee_600x400.webp"));
  const std::string ends = "the image data ends before the picture is complete";
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string cause;
  } cases[] = {
      {"the RIFF header alone", {lossy.begin(), lossy.begin() + 12}, ends},
      {"cut in the frame header", {lossy.begin(), lossy.begin() + 26}, ends},
      {"cut in the lossy data", {lossy.begin(), lossy.begin() + lossy.size() / 2}, ends},
      {"cut in the lossless data", {lossless.begin(), lossless.end() - 1000}, ends},
  };
  // Twelve bytes is the RIFF header alone: tag, size and form type, with no chunk after it. Each
  // cut must give exactly the end-of-data cause, with no file name, since ReadError goes to the
  // codec directly.
  for (const auto& c : cases) EXPECT_EQ(ReadError(c.bytes), c.cause) << c.what;

  // Damage inside the lossless data: the decoder finds the codes invalid.
  std::vector<uint8_t> damaged = lossless;
  // Bytes 40 to 1999 become 0xFF while the length stays the same, so the failure is a decode
  // error, not the end of the data.
  std::fill(damaged.begin() + 40, damaged.begin() + 2000, uint8_t{0xFF});
  EXPECT_EQ(ReadError(damaged).rfind("corrupt WebP data", 0), 0u) << ReadError(damaged);

  // The file's name comes with the cause.
  Bitmap image;
  FileInfo params;
  const std::vector<uint8_t> half(lossy.begin(), lossy.begin() + lossy.size() / 2);
  try {
    LoadFromMemory(half, "half.webp", image, params);
    ADD_FAILURE() << "loaded";
  } catch (const ImageFileError& e) {
    // LoadFromMemory puts the name it was given, and a colon, in front of the codec's cause.
    EXPECT_EQ(std::string(e.what()), "half.webp: " + ends);
  }
  // A failed load leaves the target bitmap empty.
  EXPECT_TRUE(image.IsEmpty());
}

TEST(WebpCodec, ACanvasAboveThePixelLimitIsRefusedBeforeDecoding) {
  ASSERT_TRUE(test::HaveProgram("webpmux"));
  test::ScratchDir dir;
  const std::string frame = Encode(dir, "frame.webp", {"-q", "50", "-crop", "0", "0", "16", "16"});
  RunTool({"webpmux", "-frame", frame, "+100", "-frame", frame, "+100+2+2", "-o", dir.Path("anim.webp")});
  std::vector<uint8_t> bytes = ReadWholeFile(dir.Path("anim.webp"));
  // The extended header chunk sits right after the 12-byte RIFF header, which the byte offsets
  // below rely on.
  ASSERT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "VP8X");
  // Canvas width and height less one, 24 bits each: 40000 x 40000.
  for (int field : {24, 27}) {
    const uint32_t side = 40000 - 1;
    // Stored little-endian, lowest byte first, in three bytes.
    for (int i = 0; i < 3; ++i) bytes[field + i] = static_cast<uint8_t>(side >> (8 * i));
  }
  // 40000 x 40000 = 1.6 * 10^9 pixels, shown as 1600.0 megapixels. The frames inside stay 16 x 16,
  // so the refusal must come from the canvas size alone.
  EXPECT_EQ(ReadError(bytes).rfind("the image is 40000 x 40000 pixels (1600.0 megapixels), above the limit", 0), 0u)
      << ReadError(bytes);
}

}  // namespace
}  // namespace mondoray
