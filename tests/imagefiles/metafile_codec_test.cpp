#include <gtest/gtest.h>
// Windows and enhanced metafiles: their own size, drawn on white.

#include <cstring>

#include "engine/errors.h"
#include "imagefiles/atomic_file.h"
#include "imagefiles/image_io.h"
#include "imagefiles/le_bytes.h"
#include "test_support.h"

namespace mondoray {
namespace {

void Add32(std::vector<uint8_t>& v, uint32_t x) {
  v.resize(v.size() + 4);
  PutLE32(&v[v.size() - 4], x);
}

// An enhanced metafile with a red rectangle at (10,10)-(60,40) on a frame of `frame` 0.01 mm.
std::vector<uint8_t> MakeEmf(int32_t frame) {
  std::vector<uint8_t> records;
  auto record = [&](uint32_t type, std::initializer_list<uint32_t> payload) {
    Add32(records, type);
    Add32(records, static_cast<uint32_t>(8 + 4 * payload.size()));
    for (uint32_t p : payload) Add32(records, p);
  };
  record(39, {1, 0, 0x0000FF, 0});  // solid red brush
  record(37, {1});                  // select it
  record(43, {10, 10, 60, 40});     // rectangle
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

TIEBitmap Decode(const std::vector<uint8_t>& bytes, const std::string& name) {
  TIEBitmap image;
  TIOParamsVals params;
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
  TIEBitmap image = Decode(MakeEmf(2646), "shapes.emf");
  ASSERT_EQ(image.Width(), 100);
  ASSERT_EQ(image.Height(), 100);
  EXPECT_EQ(image.RGBRow(25)[30], (TRGB{0, 0, 255}));
  EXPECT_EQ(image.RGBRow(80)[80], (TRGB{255, 255, 255}));

  EXPECT_NE(DecodeError(MakeEmf(2646000), "huge.emf").find("the image is 100006 x 100006 pixels"), std::string::npos);
  // Without a frame, the bounds (100 device pixels of 0.265 mm) give the size.
  EXPECT_EQ(Decode(MakeEmf(-5), "frameless.emf").Width(), 100);
}

TEST(Metafile, PlaceableWmfTakesItsBoxAtNinetySixDpi) {
  std::vector<uint8_t> wmf = ReadWholeFile(test::SamplePath("wmf_burger_vector.wmf"));
  TIEBitmap image = Decode(wmf, "burger.wmf");
  ASSERT_EQ(image.Width(), 220);  // 2290 x 2035 units at 1000 per inch
  ASSERT_EQ(image.Height(), 195);
  EXPECT_EQ(image.RGBRow(0)[0], (TRGB{255, 255, 255}));
  int coloured = 0;
  for (int y = 0; y < 195; ++y)
    for (int x = 0; x < 220; ++x) coloured += !(image.RGBRow(y)[x] == TRGB{255, 255, 255});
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
