/*
 * Estimates the quality setting a JPEG was saved with, from its quantization tables.
 * ReadJpegTableQualities walks the marker segments, skipping each one that carries a length, up to
 * the first DQT segment. ReadTables then decodes every table in that segment, and TableQuality
 * compares tables 0 and 1 with the standard's example tables. EstimateJpegStreamQuality averages
 * those estimates, and the two wrappers give it a seekable stream over bytes or over a file.
 */
#include "imagefiles/jpeg_quality.h"

#include <array>
#include <cstdint>
#include <streambuf>

#include "engine/numeric.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/jpeg_zigzag.h"

namespace mondoray {

namespace {

using Table = std::array<int32_t, 64>;

// DQT segments store their values in zigzag order, so the reference tables are reordered the same
// way and can be compared with a read table index by index.
constexpr Table Zigzag(const Table& natural) {
  Table zigzag{};
  for (int i = 0; i < 64; ++i) zigzag[i] = natural[kZigzagToNatural[i]];
  return zigzag;
}

// The standard's example tables, luminance and chrominance, as printed (natural order).
constexpr Table kLuminance = Zigzag({
    16, 11, 10, 16, 24,  40,  51,  61,   //
    12, 12, 14, 19, 26,  58,  60,  55,   //
    14, 13, 16, 24, 40,  57,  69,  56,   //
    14, 17, 22, 29, 51,  87,  80,  62,   //
    18, 22, 37, 56, 68,  109, 103, 77,   //
    24, 35, 55, 64, 81,  104, 113, 92,   //
    49, 64, 78, 87, 103, 121, 120, 101,  //
    72, 92, 95, 98, 112, 100, 103, 99});
constexpr Table kChrominance = Zigzag({
    17, 18, 24, 47, 99, 99, 99, 99,  //
    18, 21, 26, 66, 99, 99, 99, 99,  //
    24, 26, 56, 99, 99, 99, 99, 99,  //
    47, 66, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99});

// Caps how many tables one DQT segment can contribute to the average.
constexpr size_t kMaxEstimates = 15;

// A byte reader whose failed reads leave the previous byte in place, so a table cut off by the
// end of the stream is completed with the last value read.
class ByteReader {
 public:
  explicit ByteReader(std::istream& stream) : stream_(stream) {}
  bool Next(uint8_t& byte) {
    const int c = stream_.get();
    if (c == std::char_traits<char>::eof()) {
      ended_ = true;
      return false;
    }
    byte = static_cast<uint8_t>(c);
    return true;
  }
  bool Word(uint16_t& word) {
    uint8_t hi = 0, lo = 0;
    if (!Next(hi) || !Next(lo)) return false;
    word = static_cast<uint16_t>(hi << 8 | lo);
    return true;
  }
  // The clear lets a seek work after an earlier failed read. A seek past the end (refused by
  // SpanBuffer) fails the stream and marks it ended.
  void Skip(int offset) {
    stream_.clear();
    stream_.seekg(offset, std::ios::cur);
    if (!stream_) ended_ = true;
  }
  bool Ended() const { return ended_; }

 private:
  std::istream& stream_;
  bool ended_ = false;
};

// Takes the mean of value/reference as a percentage and maps it back to a quality: a scaling above
// 100 gives 5000/scaling, otherwise (200 - scaling)/2. A copy of the reference gives 100 and so
// 50; half of it gives 50 and so 75; twice it gives 200 and so 25.
int TableQuality(const Table& values, const Table& reference) {
  long double sum = 0;
  bool allOnes = true;
  for (int i = 0; i < 64; ++i) {
    sum += 100.0L * values[i] / reference[i];
    allOnes = allOnes && values[i] == 1;
  }
  // A table of all ones is as fine as a table can get, whatever the mean would give.
  if (allOnes) return 100;
  const long double scaling = sum / 64;
  return static_cast<int>(Round(scaling > 100 ? 5000 / scaling : (200 - scaling) / 2));
}

void ReadTables(ByteReader& in, std::vector<int>& estimates) {
  uint16_t length = 0;
  if (!in.Word(length)) return;
  // The length field counts its own two bytes.
  uint16_t remaining = static_cast<uint16_t>(length - 2);
  while (remaining > 0) {
    uint8_t precisionAndId = 0;
    if (!in.Next(precisionAndId)) return;
    --remaining;
    const bool wide = (precisionAndId >> 4) != 0;
    const int number = precisionAndId & 0x0F;
    Table values{};
    // Declared outside the loop so that, once Next fails, each remaining entry repeats the last
    // byte read.
    uint8_t hi = 0, lo = 0;
    for (int i = 0; i < 64; ++i) {
      if (wide) {
        in.Next(hi);
        in.Next(lo);
        values[i] = hi << 8 | lo;
      } else {
        in.Next(lo);
        values[i] = lo;
      }
      remaining = static_cast<uint16_t>(remaining - (wide ? 2 : 1));
    }
    // Only table numbers 0 and 1 have a reference table. Tables with other numbers are read
    // through but give no estimate.
    if (number <= 1) {
      estimates.push_back(TableQuality(values, number == 0 ? kLuminance : kChrominance));
      if (estimates.size() == kMaxEstimates) return;
    }
    if (in.Ended()) return;
  }
}

}  // namespace

std::vector<int> ReadJpegTableQualities(std::istream& stream) {
  std::vector<int> estimates;
  ByteReader in(stream);
  uint8_t byte = 0;
  // A byte other than 0xFF is skipped. This also steps through entropy-coded data, where 0xFF 00
  // and the restart markers carry no length.
  while (in.Next(byte)) {
    if (byte != 0xFF) continue;
    uint8_t marker = 0;
    if (!in.Next(marker)) break;
    if (marker == 0xD9) break;
    // Only the first DQT segment is read; scanning stops after it.
    if (marker == 0xDB) {
      ReadTables(in, estimates);
      break;
    }
    // 0xFF after 0xFF is a fill byte: like every other code without a segment, no length follows.
    if ((marker >= 0xC0 && marker <= 0xCF) || marker == 0xDA || (marker >= 0xDC && marker <= 0xFE)) {
      uint16_t length = 0;
      if (!in.Word(length)) break;
      in.Skip(length - 2);
      if (in.Ended()) break;
    }
  }
  return estimates;
}

std::optional<int> EstimateJpegStreamQuality(std::istream& stream) {
  const std::vector<int> estimates = ReadJpegTableQualities(stream);
  if (estimates.empty()) return std::nullopt;
  int sum = 0;
  for (int q : estimates) sum += q;
  // Integer division truncates: estimates of 75 and 76 give 75.
  return sum / static_cast<int>(estimates.size());
}

std::optional<int> EstimateJpegQuality(std::span<const uint8_t> data) {
  // A read-only stream over the bytes, seekable as the table reader needs.
  class SpanBuffer : public std::streambuf {
   public:
    explicit SpanBuffer(std::span<const uint8_t> bytes) {
      // streambuf's get area takes char pointers; the buffer is only ever read, never written
      // through them.
      char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
      setg(begin, begin, begin + bytes.size());
    }

   protected:
    pos_type seekoff(off_type offset, std::ios::seekdir way, std::ios::openmode) override {
      const off_type base = way == std::ios::beg ? 0 : way == std::ios::cur ? gptr() - eback() : egptr() - eback();
      const off_type target = base + offset;
      // Returning -1 makes seekg fail the stream, which ByteReader::Skip reads as the end.
      if (target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
      setg(eback(), eback() + target, egptr());
      return pos_type(target);
    }
    pos_type seekpos(pos_type position, std::ios::openmode which) override {
      return seekoff(off_type(position), std::ios::beg, which);
    }
  } buffer(data);
  std::istream stream(&buffer);
  return EstimateJpegStreamQuality(stream);
}

std::optional<int> EstimateJpegFileQuality(const std::string& path) {
  return EstimateJpegQuality(ReadFileBytes(path).Bytes());
}

}  // namespace mondoray
