#include <gtest/gtest.h>
// Windows and enhanced metafiles: their own size, drawn on white.

#include <cstring>

#include "engine/errors.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/image_io.h"
#include "imagefiles/le_bytes.h"
#include "test_support.h"

namespace mondoray {
namespace {

void Add32(std::vector<uint8_t>& v, uint32_t x) {
  v.resize(v.size() + 4);
  PutLE32(&v[v.size() - 4], x);
}

// An enhanced metafile with a red rectangle at (10,10)-(60,40) on a frame of `frame` 0.01 mm;
// `extra` (whole records) goes before the end-of-file record.
std::vector<uint8_t> MakeEmf(int32_t frame, const std::vector<uint8_t>& extra = {}) {
  std::vector<uint8_t> records;
  auto record = [&](uint32_t type, std::initializer_list<uint32_t> payload) {
    Add32(records, type);
    Add32(records, static_cast<uint32_t>(8 + 4 * payload.size()));
    for (uint32_t p : payload) Add32(records, p);
  };
  record(39, {1, 0, 0x0000FF, 0});  // solid red brush
  record(37, {1});                  // select it
  record(43, {10, 10, 60, 40});     // rectangle
  records.insert(records.end(), extra.begin(), extra.end());
  record(14, {0, 16, 20});          // end of file
  std::vector<uint8_t> f;
  for (uint32_t v : {1u, 88u, 0u, 0u, 99u, 99u}) Add32(f, v);
  for (int32_t v : {0, 0, frame, frame}) Add32(f, static_cast<uint32_t>(v));
  for (uint32_t v : {0x464D4520u, 0x10000u, static_cast<uint32_t>(88 + records.size()), 5u}) Add32(f, v);
  Add32(f, 2);  // handles, reserved
  for (uint32_t v : {0u, 0u, 0u, 1000u, 1000u, 265u, 265u}) Add32(f, v);
  f.insert(f.end(), records.begin(), records.end());
  return f;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> v;
  for (uint32_t w : words) Add32(v, w);
  return v;
}

// Text "Hi" drawn at (10,10); chars is the character count the record claims.
std::vector<uint8_t> EmfText(uint32_t chars) {
  return Words({84, 80, 0, 0, 0, 0, 1, 0, 0, 10, 10, chars, 76, 0, 0, 0, 0, 0, 0, 0x00690048});
}

// A 2 x 2 24-bit bitmap stretched to (0,0)-(20,20); bitsBytes of its 16 pixel bytes are stored.
std::vector<uint8_t> EmfBitmap(uint32_t bitsBytes) {
  std::vector<uint8_t> r = Words({81, 120 + bitsBytes, 0, 0, 20, 20, 0, 0, 0, 0, 2, 2, 80, 40, 120, bitsBytes, 0,
                                  0x00CC0020, 20, 20, 40, 2, 2, 0x00180001, 0, 0, 0, 0, 0, 0});
  r.resize(r.size() + bitsBytes, 0x80);
  return r;
}

Bitmap Decode(const std::vector<uint8_t>& bytes, const std::string& name) {
  Bitmap image;
  FileInfo params;
  LoadFromMemory(bytes, name, image, params);
  return image;
}

std::string DecodeError(const std::vector<uint8_t>& bytes, const std::string& name) {
  try {
    Decode(bytes, name);
  } catch (const ImageFileError& e) {
    return e.what();
  }
  return "loaded";
}

TEST(Metafile, EmfIsDrawnAtItsFrameSizeOnWhite) {
  // 26.46 mm is 100 pixels at 96 dpi.
  Bitmap image = Decode(MakeEmf(2646), "shapes.emf");
  ASSERT_EQ(image.Width(), 100);
  ASSERT_EQ(image.Height(), 100);
  EXPECT_EQ(image.RGBRow(25)[30], (Rgb{0, 0, 255}));
  EXPECT_EQ(image.RGBRow(80)[80], (Rgb{255, 255, 255}));

  EXPECT_NE(DecodeError(MakeEmf(2646000), "huge.emf").find("the image is 100006 x 100006 pixels"), std::string::npos);
  // Without a frame, the bounds (100 device pixels of 0.265 mm) give the size.
  EXPECT_EQ(Decode(MakeEmf(-5), "frameless.emf").Width(), 100);
}

TEST(Metafile, EmfRecordsThatPointOutsideTheFileAreRefusedBeforeTheConverterSeesThem) {
  // Well-formed text and bitmap records still draw.
  EXPECT_EQ(Decode(MakeEmf(2646, EmfText(2)), "text.emf").Width(), 100);
  EXPECT_EQ(Decode(MakeEmf(2646, EmfBitmap(16)), "bitmap.emf").RGBRow(5)[5], (Rgb{0x80, 0x80, 0x80}));

  const std::vector<uint8_t> good = MakeEmf(2646);
  // good with 32-bit fields replaced (at, value).
  const auto patched = [](std::vector<uint8_t> v, std::initializer_list<std::pair<size_t, uint32_t>> fields) {
    for (const auto& [at, value] : fields) PutLE32(v.data() + at, value);
    return v;
  };
  // A header of 96 bytes whose description is "AB" and "C" with their ends, or four letters.
  std::vector<uint8_t> described = patched(good, {{4, 96}, {60, 4}, {64, 88}});
  const std::vector<uint8_t> ends = {'A', 0, 'B', 0, 0, 0, 'C', 0};
  described.insert(described.begin() + 88, ends.begin(), ends.end());
  EXPECT_EQ(Decode(described, "described.emf").Width(), 100);
  std::vector<uint8_t> endless = described;
  endless[92] = 'X';
  // A description offset without characters is unused.
  EXPECT_EQ(Decode(patched(good, {{64, static_cast<uint32_t>(good.size() - 4)}}), "unused.emf").Width(), 100);
  const std::vector<uint8_t> description = patched(good, {{60, 256}, {64, 88}});  // 256 characters in 168 bytes
  const std::vector<uint8_t> pastEnd = patched(good, {{good.size() - 16, 4096}});  // an end-of-file record of 4 KB
  const std::vector<uint8_t> noEnd(good.begin(), good.end() - 20);
  const std::vector<uint8_t> oddSize = patched(good, {{92, 25}});  // a brush record of 25 bytes
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"description.emf", description},
      {"endless.emf", endless},
      {"past-end.emf", pastEnd},
      {"no-end.emf", noEnd},
      {"odd-size.emf", oddSize},
      {"text.emf", MakeEmf(2646, EmfText(256))},
      {"bitmap.emf", MakeEmf(2646, EmfBitmap(8))},
      {"polyline.emf", MakeEmf(2646, Words({87, 28, 0, 0, 0, 0, 1000}))},
      {"short-record.emf", MakeEmf(2646, Words({81, 12, 0}))},
      {"object.emf", MakeEmf(2646, Words({37, 12, 7}))},
  };
  for (const auto& c : cases) {
    const std::string error = DecodeError(c.bytes, c.name);
    EXPECT_EQ(error.rfind(std::string(c.name) + ": corrupt enhanced metafile (", 0), 0u) << error;
  }
}

TEST(Metafile, PlaceableWmfTakesItsBoxAtNinetySixDpi) {
  std::vector<uint8_t> wmf = ReadWholeFile(test::SamplePath("wmf_burger_vector.wmf"));
  Bitmap image = Decode(wmf, "burger.wmf");
  ASSERT_EQ(image.Width(), 220);  // 2290 x 2035 units at 1000 per inch
  ASSERT_EQ(image.Height(), 195);
  EXPECT_EQ(image.RGBRow(0)[0], (Rgb{255, 255, 255}));
  int coloured = 0;
  for (int y = 0; y < 195; ++y)
    for (int x = 0; x < 220; ++x) coloured += !(image.RGBRow(y)[x] == Rgb{255, 255, 255});
  EXPECT_GT(coloured, 220 * 195 / 2);

  // A box of 30000 units at one unit per inch.
  std::vector<uint8_t> huge = wmf;
  PutLE16(&huge[6], 0);
  PutLE16(&huge[8], 0);
  PutLE16(&huge[10], 30000);
  PutLE16(&huge[12], 30000);
  PutLE16(&huge[14], 1);
  uint16_t checksum = 0;
  for (int i = 0; i < 10; ++i) checksum ^= LE16(&huge[2 * i]);
  PutLE16(&huge[20], checksum);
  EXPECT_NE(DecodeError(huge, "huge.wmf").find("the image is 2880000 x 2880000 pixels"), std::string::npos)
      << DecodeError(huge, "huge.wmf");

  std::vector<uint8_t> cut(wmf.begin(), wmf.begin() + 40);
  EXPECT_NE(DecodeError(cut, "cut.wmf").find("cut.wmf: "), std::string::npos);
}

}  // namespace
}  // namespace mondoray
