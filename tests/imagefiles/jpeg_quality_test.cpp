/*
 * Tests the JPEG quality estimator on byte streams built by hand: a start marker, an optional APP0
 * and DQT segments whose tables are the standard's examples scaled the way the usual encoder
 * scales them. The per-table reader gets one estimate for each table it finds, and the crafted
 * cases cover fill bytes, early end-of-image markers, cut-off tables and non-JPEG input. The
 * stream estimate is checked against the per-table ones. The file estimate is checked against
 * files cjpeg writes, skipped when cjpeg is absent, and against a missing path.
 */
#include "imagefiles/jpeg_quality.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/errors.h"
#include "test_support.h"

namespace mondoray {
namespace {

// The standard's example tables in the zigzag order a DQT segment lists them.
constexpr int kLuminance[64] = {16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40,
                                26, 24, 22, 22, 24, 49, 35, 37, 29, 40, 58, 51, 61, 60, 57, 51,
                                56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56, 80, 109, 81, 87,
                                95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
constexpr int kChrominance[64] = {17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// A reference table scaled as the usual encoder does it at quality q (baseline files limit the
// values to 255, 16-bit tables to 32767).
std::vector<int> Scaled(const int (&reference)[64], int q, int maxValue = 255) {
  // q must be positive. At q 75 the scale is 50, so the luminance value 16 becomes (16 * 50 + 50)
  // / 100 = 8. At q 10 the scale is 500, so 99 becomes 495.
  const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
  std::vector<int> values;
  // At q 100 the scale is 0 and every value rounds to 0, which is then raised to 1; that is why an
  // all-ones table reads as quality 100. Clamping at 255 would turn the 495 above into 255, so
  // 16-bit tables pass 32767 to keep it.
  for (int r : reference) values.push_back(std::clamp((r * scale + 50) / 100, 1, maxValue));
  return values;
}

struct TableSpec {
  int number;
  std::vector<int> values;
  // Sets precision 1 in the table's leading byte, so each value is written as two big-endian
  // bytes.
  bool wide = false;
};

std::string Dqt(const std::vector<TableSpec>& tables) {
  std::string body;
  for (const TableSpec& t : tables) {
    // The high nibble holds the precision and the low nibble the table number.
    body += static_cast<char>((t.wide ? 0x10 : 0) | t.number);
    for (int v : t.values) {
      if (t.wide) body += static_cast<char>(v >> 8);
      body += static_cast<char>(v & 0xFF);
    }
  }
  // The length counts its own two bytes but not the marker: one 8-bit table gives 1 + 64 + 2 = 67,
  // the 0x43 written by hand below.
  const size_t length = body.size() + 2;
  return std::string("\xFF\xDB", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + body;
}

const std::string kSoi("\xFF\xD8", 2);
// A segment that is not a DQT, which the reader has to step over before it reaches the tables.
const std::string kApp0 = std::string("\xFF\xE0\x00\x06", 4) + "JFIF";  // length 6: "JFIF" follows

std::vector<int> Qualities(const std::string& bytes) {
  std::istringstream stream(bytes);
  return ReadJpegTableQualities(stream);
}

TEST(JpegQualityTest, PerTableEstimatesOfCraftedStreams) {
  const std::vector<int> ones(64, 1);
  const std::vector<int> reference(std::begin(kLuminance), std::end(kLuminance));
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> expected;
  } cases[] = {
      {"both tables in one segment", kSoi + kApp0 + Dqt({{0, Scaled(kLuminance, 75)}, {1, Scaled(kChrominance, 75)}}),
       {75, 75}},
      {"all-ones luminance", kSoi + Dqt({{0, ones}}), {100}},
      {"16-bit values", kSoi + Dqt({{0, reference, true}}), {50}},
      {"16-bit values, coarse", kSoi + Dqt({{1, Scaled(kChrominance, 10, 32767), true}}), {10}},
      {"table number 2 has no reference", kSoi + Dqt({{2, ones}}), {}},
      {"only the first segment counts", kSoi + Dqt({{0, ones}}) + Dqt({{1, Scaled(kChrominance, 30)}}), {100}},
      {"start inside a segment", std::string("\x12\x34\x00", 3) + Dqt({{0, Scaled(kLuminance, 90)}}), {90}},
      // 0xFF after 0xFF is a fill byte: no length follows it.
      {"fill bytes before the marker", kSoi + std::string("\xFF\xFF", 2) + Dqt({{0, Scaled(kLuminance, 90)}}), {90}},
      {"a fill byte then bytes that are no length", kSoi + std::string("\xFF\xFF\x00\x10", 4) + Dqt({{0, Scaled(kLuminance, 90)}}),
       {90}},
      {"end of image before any table", kSoi + std::string("\xFF\xD9", 2) + Dqt({{0, ones}}), {}},
      {"no table at all", std::string("\x89PNG\r\n\x1A\n", 8), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Qualities(c.bytes), c.expected) << c.what;
}

TEST(JpegQualityTest, StopsAtFifteenTables) {
  // All twenty tables sit in one segment, yet only fifteen estimates come back.
  std::vector<TableSpec> tables(20, TableSpec{0, std::vector<int>(64, 1)});
  EXPECT_EQ(Qualities(kSoi + Dqt(tables)).size(), 15u);
}

TEST(JpegQualityTest, TableCutByTheEndRepeatsItsLastValue) {
  // Ten values of 2 and then the end: the missing values read as 2 as well.
  std::string bytes = kSoi + std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(10, '\x02');
  const std::vector<int> estimates = Qualities(bytes);
  const std::vector<int> twos(64, 2);
  EXPECT_EQ(estimates, Qualities(kSoi + Dqt({{0, twos}})));
}

TEST(JpegQualityTest, StreamEstimateIsTheTruncatedMean) {
  // The estimates 100 and 51 average 75.5, which truncates to 75.
  std::istringstream both(kSoi + Dqt({{0, std::vector<int>(64, 1)}, {1, Scaled(kChrominance, 51)}}));
  ASSERT_EQ(Qualities(both.str()), (std::vector<int>{100, 51}));
  EXPECT_EQ(EstimateJpegStreamQuality(both), 75);
  // Table number 3 has no reference table, so there are no estimates to average.
  std::istringstream none(kSoi + Dqt({{3, std::vector<int>(64, 1)}}));
  EXPECT_EQ(EstimateJpegStreamQuality(none), std::nullopt);
}

TEST(JpegQualityTest, FilesWrittenByTheReferenceEncoderGiveBackTheirQuality) {
  if (!test::HaveProgram("cjpeg")) GTEST_SKIP() << "cjpeg is not installed";
  test::ScratchDir dir;
  {
    std::ofstream ppm(dir.Path("in.ppm"), std::ios::binary);
    // A 48 x 32 binary PPM of gradients; the samples wrap to a byte through the char cast.
    ppm << "P6\n48 32\n255\n";
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) ppm << static_cast<char>(x * 5) << static_cast<char>(y * 7) << static_cast<char>(x + y);
  }
  for (int q : {30, 50, 75, 90, 95, 100}) {
    const std::string out = dir.Path("q" + std::to_string(q) + ".jpg");
    ASSERT_EQ(test::RunProgram({"cjpeg", "-quality", std::to_string(q), "-outfile", out, dir.Path("in.ppm")}).exitCode, 0);
    // cjpeg applies its own scaling of the reference tables, so the estimate has to invert it
    // exactly.
    EXPECT_EQ(EstimateJpegFileQuality(out), q) << "quality " << q;
  }
}

TEST(JpegQualityTest, MissingFileThrowsNamingIt) {
  try {
    // A path that cannot exist; the error message has to contain it.
    EstimateJpegFileQuality("/nonexistent/x.jpg");
    FAIL() << "no exception";
  } catch (const ImageFileError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/x.jpg"), std::string::npos);
  }
}

}  // namespace
}  // namespace mondoray
