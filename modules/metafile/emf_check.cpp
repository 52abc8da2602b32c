/*
 * Walks an enhanced metafile record by record and throws a CodecError naming the record at the
 * first size, offset or count that does not fit. Run sets the current record's index, offset,
 * type, size and pointer, then CheckRecord dispatches on the type to helpers that read fields
 * relative to that pointer and report through Fail with that state. The header must come first and
 * gives the object count that later object indexes are checked against. The walk stops at the
 * end-of-file record and returns how many bytes it covered.
 */
#include "modules/metafile/emf_check.h"

#include <iterator>
#include <string>

#include "imagefiles/codec.h"
#include "imagefiles/le_bytes.h"

namespace mondoray {

namespace {

// Record types whose fields the checks below look at.
enum : uint32_t {
  kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolyLineTo = 6, kPolyPolyline = 7, kPolyPolygon = 8, kEof = 14,
  kSelectObject = 37, kCreatePen = 38, kCreateBrushIndirect = 39, kDeleteObject = 40, kSelectPalette = 48,
  kCreatePalette = 49, kSetPaletteEntries = 50, kResizePalette = 51, kPolyDraw = 56, kGdiComment = 70,
  kFillRgn = 71, kFrameRgn = 72, kInvertRgn = 73, kPaintRgn = 74, kExtSelectClipRgn = 75, kBitBlt = 76,
  kStretchBlt = 77, kMaskBlt = 78, kPlgBlt = 79, kSetDiBitsToDevice = 80, kStretchDiBits = 81,
  kExtCreateFontIndirectW = 82, kExtTextOutA = 83, kExtTextOutW = 84, kPolyBezier16 = 85, kPolygon16 = 86,
  kPolyline16 = 87, kPolyBezierTo16 = 88, kPolyLineTo16 = 89,
  kPolyPolyline16 = 90, kPolyPolygon16 = 91, kPolyDraw16 = 92, kCreateMonoBrush = 93,
  kCreateDibPatternBrushPt = 94, kExtCreatePen = 95, kPolyTextOutA = 96, kPolyTextOutW = 97,
  kCreateColorSpace = 99, kDrawEscape = 105, kExtEscape = 106, kSmallTextOut = 108, kNamedEscape = 110,
  kSetIcmProfileA = 112, kSetIcmProfileW = 113, kAlphaBlend = 114, kTransparentBlt = 116, kGradientFill = 118,
  kColorMatchToTargetW = 121, kCreateColorSpaceW = 122,
};

// The fixed part of each record type up to 122, in bytes; 8 (type and size) where the type has
// no fixed fields or is not drawn.
constexpr uint32_t kMinimumSize[123] = {
    8,   88,  28,  28,  28,  28,  28,  32,  32,  16,   //   0-9
    16,  16,  16,  16,  20,  20,  12,  12,  12,  12,   //  10-19
    12,  12,  12,  32,  12,  12,  16,  16,  8,   24,   //  20-29
    24,  24,  24,  8,   12,  32,  36,  12,  28,  24,   //  30-39
    12,  28,  24,  24,  32,  40,  40,  40,  12,  16,   //  40-49
    20,  16,  8,   24,  16,  40,  28,  12,  12,  8,    //  50-59
    8,   8,   24,  24,  24,  8,   8,   12,  8,   8,    //  60-69
    12,  32,  40,  28,  28,  16,  100, 108, 128, 140,  //  70-79
    76,  80,  104, 76,  76,  28,  28,  28,  28,  28,   //  80-89
    32,  32,  28,  32,  32,  52,  40,  40,  12,  12,   //  90-99
    12,  12,  8,   8,   8,   16,  16,  8,   36,  8,    // 100-109
    20,  8,   20,  20,  108, 12,  108, 8,   36,  8,    // 110-119
    8,   24,  8,                                       // 120-122
};

constexpr uint32_t kStockObject = 0x80000000;  // object indexes with this bit name stock objects
constexpr uint32_t kTextNoRect = 0x100;        // text records without a clipping rectangle
constexpr uint32_t kTextPdy = 0x2000;          // character spacing in pairs (x, y)
constexpr uint32_t kSmallChars = 0x200;        // one byte a character in a small text record

class Checker {
 public:
  explicit Checker(std::span<const uint8_t> data) : data_(data) {}

  size_t Run() {
    // offset is 64-bit, so offset + 8 and offset + size_ cannot wrap; reaching the end of data_
    // without an end-of-file record is itself a fault.
    uint64_t offset = 0;
    for (uint32_t index = 0;; ++index) {
      index_ = index;
      offset_ = offset;
      if (offset + 8 > data_.size()) Fail("the file ends before its end-of-file record");
      const uint8_t* r = data_.data() + offset;
      type_ = LE32(r);
      size_ = LE32(r + 4);
      // Tested before anything else about the record: a size of 0 would leave offset where it is,
      // and sizes that are multiples of 4 keep every record on a 4-byte boundary.
      if (size_ < 8 || size_ % 4 != 0) Fail("its size " + std::to_string(size_) + " is not a record size");
      if (offset + size_ > data_.size()) Fail("it runs past the end of the file");
      if (index == 0 && type_ != kHeader) Fail("the file does not start with a header");
      // Types from 123 up have no table entry and get only the checks above; CheckRecord ignores
      // them as well.
      if (type_ < std::size(kMinimumSize) && size_ < kMinimumSize[type_])
        Fail("it is shorter than its fixed fields");
      // Set only after the size checks, so each helper may read any of the size_ bytes at record_.
      record_ = r;
      CheckRecord();
      offset += size_;
      // The count returned ends just after the end-of-file record; bytes after it are not looked
      // at.
      if (type_ == kEof) return static_cast<size_t>(offset);
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw CodecError("corrupt enhanced metafile (record " + std::to_string(index_ + 1) + ", type " +
                     std::to_string(type_) + ", at byte " + std::to_string(offset_) + ": " + why + ")");
  }

  // These read at record_ plus at with no bound of their own, so the offset must already be known
  // to lie inside the record, by the minimum size or an earlier check.
  uint32_t U32(uint32_t at) const { return LE32(record_ + at); }
  int32_t S32(uint32_t at) const { return LE32s(record_ + at); }
  uint16_t U16(uint32_t at) const { return LE16(record_ + at); }

  // The fixed fields up to end must be inside the record.
  void Fields(uint64_t end) const {
    if (end > size_) Fail("it is shorter than its fields");
  }
  // count items of itemSize bytes at offset, inside the record.
  void Area(uint64_t offset, uint64_t count, uint64_t itemSize, const char* what) const {
    // An empty area passes whatever its offset; otherwise it may not start inside the 8 bytes of
    // type and size. The product is taken in 64 bits: 0x40000000 items of 4 bytes make 4 GiB and
    // fail instead of wrapping to 0.
    if (count != 0 && (offset < 8 || offset + count * itemSize > size_))
      Fail(std::string("its ") + what + " lies outside the record");
  }

  void ObjectIndex(uint32_t at, bool stockAllowed) const {
    const uint32_t index = U32(at);
    // The stock bit is accepted only where stockAllowed; any other index must be below handles_,
    // so with 5 handles indexes 0 to 4 pass and 5 fails.
    if (stockAllowed && (index & kStockObject)) return;
    if (index >= handles_) Fail("it names object " + std::to_string(index) + " of " + std::to_string(handles_));
  }

  // A device-independent bitmap: its header and colours at offBmi (bmiSize bytes), its pixels at
  // offBits (bitsSize bytes), all inside the record, and enough pixel bytes for its size.
  void Bitmap(uint32_t offBmiAt) const {
    const uint32_t offBmi = U32(offBmiAt), bmiSize = U32(offBmiAt + 4);
    const uint32_t offBits = U32(offBmiAt + 8), bitsSize = U32(offBmiAt + 12);
    Area(offBmi, bmiSize, 1, "bitmap header");
    Area(offBits, bitsSize, 1, "bitmap pixels");
    if (bmiSize == 0) return;  // no bitmap
    if (bmiSize < 40) Fail("its bitmap header is too short");
    const uint8_t* bmi = record_ + offBmi;
    const int32_t width = LE32s(bmi + 4), height = LE32s(bmi + 8);
    const uint16_t bitCount = LE16(bmi + 14);
    const uint32_t compression = LE32(bmi + 16), colorsUsed = LE32(bmi + 32);
    uint64_t colors = colorsUsed;
    // With colorsUsed 0, depths up to 8 bits take the full table: 8 bits gives 256 colours, which
    // with no masks need 40 + 1024 = 1064 header bytes.
    if (colors == 0 && bitCount <= 8) colors = uint64_t{1} << bitCount;
    const uint64_t masks = compression == 3 ? 12 : 0;  // bit fields
    if (40 + masks + 4 * colors > bmiSize) Fail("its bitmap colour table lies outside the bitmap header");
    // Other compressions get only the area checks above; the depth and row checks below apply to
    // uncompressed and bit-field pixels.
    if (compression != 0 && compression != 3) return;  // compressed: the decoder sees bitsSize
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
      Fail("its bitmap has " + std::to_string(bitCount) + " bits a pixel");
    if (width < 0) Fail("its bitmap has a negative width");
    // Rows are padded to 4 bytes: width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes a row.
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    // A negative height counts the same number of rows; negating in 64 bits keeps the most
    // negative int32 from overflowing.
    const uint64_t rows = height < 0 ? uint64_t(-int64_t{height}) : uint64_t(height);
    if (stride * rows > bitsSize) Fail("its bitmap has fewer pixel bytes than its size needs");
  }

  // Region data: a 32-byte header and its rectangles, rgnBytes long at offset.
  void Region(uint32_t rgnBytesAt, uint32_t offset) const {
    const uint32_t rgnBytes = U32(rgnBytesAt);
    Area(offset, rgnBytes, 1, "region");
    if (rgnBytes == 0) return;
    if (rgnBytes < 32) Fail("its region header is too short");
    // The rectangle count at offset + 8 lies inside the region, since rgnBytes is at least 32 and
    // Area has placed the region in the record; 3 rectangles need 32 + 48 = 80 bytes.
    const uint32_t rectangles = U32(offset + 8);
    if (32 + uint64_t{rectangles} * 16 > rgnBytes) Fail("its region has more rectangles than bytes");
  }

  // One text run (EMRTEXT) at `at`; charSize is 1 or 2.
  void Text(uint32_t at, uint32_t charSize) const {
    Fields(at + 20);
    const uint32_t chars = U32(at + 8), offString = U32(at + 12), options = U32(at + 16);
    // The character-spacing offset follows the clipping rectangle, or comes 16 bytes earlier when
    // the record has none.
    const uint32_t offDxAt = at + ((options & kTextNoRect) ? 20 : 36);
    Fields(offDxAt + 4);
    Area(offString, chars, charSize, "text");
    const uint32_t offDx = U32(offDxAt);
    if (offDx != 0) Area(offDx, chars, (options & kTextPdy) ? 8 : 4, "character spacing");
  }

  // A polygon record: a count at countAt, then that many points of pointSize bytes.
  void Points(uint32_t countAt, uint32_t pointSize, uint32_t extraBytesPerPoint = 0) const {
    const uint64_t count = U32(countAt);
    // PolyDraw passes 1 as extraBytesPerPoint for one more byte a point; Points(24, 8) with 3
    // points needs 24 + 4 + 24 = 52 bytes.
    if (countAt + 4 + count * (pointSize + extraBytesPerPoint) > size_) Fail("its points lie outside the record");
  }

  void PolyPoly(uint32_t pointSize) const {
    const uint64_t polys = U32(24), points = U32(28);
    if (32 + polys * 4 + points * pointSize > size_) Fail("its points lie outside the record");
    uint64_t counted = 0;
    for (uint64_t i = 0; i < polys; ++i) counted += U32(32 + static_cast<uint32_t>(i) * 4);
    // With 7 points, counts 3 and 4 pass and 3 and 5 fail; a total below points is accepted.
    if (counted > points) Fail("its polygons have more points than the record");
  }

  void Header() {
    const uint32_t descriptionChars = U32(60), offDescription = U32(64);
    if (descriptionChars != 0) {
      // Two bytes a character, starting no earlier than byte 88.
      if (offDescription < 88 || offDescription + 2 * uint64_t{descriptionChars} > size_)
        Fail("its description lies outside the header");
      // The converter looks for the end of the first string without a bound.
      bool terminated = false;
      for (uint32_t i = 0; i < descriptionChars && !terminated; ++i) terminated = U16(offDescription + 2 * i) == 0;
      if (!terminated) Fail("its description does not end");
    }
    // The pixel-format fields at 88 and 92 are read only when the header is at least 100 bytes
    // long.
    if (size_ >= 100) {
      const uint32_t cbPixelFormat = U32(88), offPixelFormat = U32(92);
      if (cbPixelFormat != 0 && (offPixelFormat < 88 || uint64_t{offPixelFormat} + cbPixelFormat > size_))
        Fail("its pixel format lies outside the header");
    }
    // Only the first record sets handles_; a header record met later is checked but leaves the
    // count alone.
    if (index_ == 0) handles_ = U16(56);
  }

  void GradientFill() const {
    const uint64_t vertices = U32(24), entries = U32(28);
    const uint32_t mode = U32(32);
    // Mode 2 takes 12-byte entries and every other mode 8; 4 vertices and 2 entries in mode 2 need
    // 36 + 64 + 24 = 124 bytes.
    const uint64_t entrySize = mode == 2 ? 12 : 8;  // triangles: three indexes; rectangles: two
    if (36 + vertices * 16 + entries * entrySize > size_) Fail("its vertices lie outside the record");
    const uint8_t* entry = record_ + 36 + vertices * 16;
    for (uint64_t i = 0; i < entries * (entrySize / 4); ++i)
      if (LE32(entry + i * 4) >= vertices) Fail("its gradient names a vertex it does not have");
  }

  void CheckRecord() {
    switch (type_) {
      case kHeader: Header(); break;
      case kEof: Area(U32(12), U32(8), 4, "palette"); break;
      case kPolyBezier:
      case kPolygon:
      case kPolyline:
      case kPolyBezierTo:
      case kPolyLineTo: Points(24, 8); break;
      case kPolyBezier16:
      case kPolygon16:
      case kPolyline16:
      case kPolyBezierTo16:
      case kPolyLineTo16: Points(24, 4); break;
      case kPolyPolyline:
      case kPolyPolygon: PolyPoly(8); break;
      case kPolyPolyline16:
      case kPolyPolygon16: PolyPoly(4); break;
      case kPolyDraw: Points(24, 8, 1); break;
      case kPolyDraw16: Points(24, 4, 1); break;
      case kSelectObject:
      case kDeleteObject:
      // Selecting and deleting may name stock objects; the creating records below must name a slot
      // below handles_.
      case kSelectPalette: ObjectIndex(8, true); break;
      case kCreatePen:
      case kCreateBrushIndirect:
      case kResizePalette:
      case kExtCreateFontIndirectW:
      case kCreateColorSpace:
      case kCreateColorSpaceW: ObjectIndex(8, false); break;
      case kCreatePalette:
        ObjectIndex(8, false);
        Area(16, U16(14), 4, "palette");
        break;
      case kSetPaletteEntries:
        ObjectIndex(8, false);
        Area(20, U32(16), 4, "palette");
        break;
      case kGdiComment: Area(12, U32(8), 1, "comment"); break;
      // Region takes where the region's byte count lies and where its data starts, both of which
      // differ by type.
      case kExtSelectClipRgn: Region(8, 16); break;
      case kFillRgn: Region(24, 32); break;
      case kFrameRgn: Region(24, 40); break;
      case kInvertRgn:
      case kPaintRgn: Region(24, 28); break;
      case kBitBlt:
      case kStretchBlt:
      case kAlphaBlend:
      // Bitmap reads its four offset and size fields from the given byte; MaskBlt and PlgBlt carry
      // two bitmaps each.
      case kTransparentBlt: Bitmap(84); break;
      case kMaskBlt:
        Bitmap(84);
        Bitmap(112);
        break;
      case kPlgBlt:
        Bitmap(96);
        Bitmap(124);
        break;
      case kSetDiBitsToDevice:
      case kStretchDiBits: Bitmap(48); break;
      case kCreateMonoBrush:
      case kCreateDibPatternBrushPt:
        ObjectIndex(8, false);
        Bitmap(16);
        break;
      case kExtCreatePen:
        ObjectIndex(8, false);
        Bitmap(12);
        Area(52, U32(48), 4, "dash pattern");
        break;
      case kExtTextOutA: Text(36, 1); break;
      case kExtTextOutW: Text(36, 2); break;
      case kPolyTextOutA:
      case kPolyTextOutW: {
        const uint64_t strings = U32(36);
        if (40 + strings * 40 > size_) Fail("its text runs lie outside the record");
        for (uint32_t i = 0; i < strings; ++i) Text(40 + i * 40, type_ == kPolyTextOutA ? 1 : 2);
        break;
      }
      case kSmallTextOut: {
        const uint32_t options = U32(20);
        // The text starts at 36 without a clipping rectangle or 52 with one; with kSmallChars, 10
        // characters need 10 bytes instead of 20.
        Area((options & kTextNoRect) ? 36 : 52, U32(16), (options & kSmallChars) ? 1 : 2, "text");
        break;
      }
      case kDrawEscape:
      case kExtEscape: Area(16, U32(12), 1, "escape data"); break;
      case kNamedEscape: Area(20, uint64_t{U32(12)} + U32(16), 1, "escape data"); break;
      case kSetIcmProfileA:
      case kSetIcmProfileW: Area(20, uint64_t{U32(12)} + U32(16), 1, "profile"); break;
      case kColorMatchToTargetW: Area(24, uint64_t{U32(16)} + U32(20), 1, "profile"); break;
      case kGradientFill: GradientFill(); break;
      default: break;
    }
  }

  std::span<const uint8_t> data_;
  const uint8_t* record_ = nullptr;
  uint32_t index_ = 0, type_ = 0, size_ = 0;
  uint64_t offset_ = 0;
  // Object count from the first header; 0 until then, so every non-stock object index fails before
  // it.
  uint32_t handles_ = 0;
};

}  // namespace

// Throws on the first fault and otherwise returns the byte length through the end-of-file record;
// each call checks with a fresh Checker.
size_t CheckEmfStructure(std::span<const uint8_t> data) { return Checker(data).Run(); }

}  // namespace mondoray
