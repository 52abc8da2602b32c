/*
 * Produces display rows in blue, green, red byte order, and shrinks display rows by box averaging.
 * DisplayRowBGR copies Rgb24 rows as they are, spreads Grey8 into three equal channels and sends
 * any other format through ConvertScanLine into a thread-local padded row. ShrinkForDisplay maps
 * each target pixel to a block of source pixels, writes their rounded mean and hands the target
 * rows to ParallelRows.
 */
#include "engine/display_rows.h"

#include <cstring>
#include <vector>

namespace mondoray {

bool CanDisplay(PixelFormat format) {
  return format == PixelFormat::Rgb24 || Bitmap::CanConvert(format, PixelFormat::Rgb24);
}

void DisplayRowBGR(const Bitmap& image, int row, uint8_t* bgr) {
  const int width = image.Width();
  switch (image.Format()) {
    case PixelFormat::Rgb24:
      std::memcpy(bgr, image.GetScanLine(row), static_cast<size_t>(width) * 3);
      return;
    case PixelFormat::Grey8: {
      const uint8_t* g = image.GetScanLine(row);
      for (int x = 0; x < width; ++x) bgr[3 * x] = bgr[3 * x + 1] = bgr[3 * x + 2] = g[x];
      return;
    }
    default:
      break;
  }
  // The converters write whole rows with their padding.
  thread_local std::vector<uint8_t> row24;
  // resize keeps its capacity, so each thread allocates again only when rows get wider.
  row24.resize(static_cast<size_t>(Bitmap::RowLenFor(width, PixelFormat::Rgb24)));
  if (!ConvertScanLine(image, row, PixelFormat::Rgb24, row24.data())) {
    // A format without a conversion is shown as a black row.
    std::memset(bgr, 0, static_cast<size_t>(width) * 3);
    return;
  }
  std::memcpy(bgr, row24.data(), static_cast<size_t>(width) * 3);
}

}  // namespace mondoray

#include <algorithm>

#include "engine/parallel_rows.h"

namespace mondoray {

void ShrinkForDisplay(const DisplayRows<const uint8_t>& source, const DisplayRows<uint8_t>& target, int channels) {
  if (target.width <= 0 || target.height <= 0) return;
  // Target column x covers source columns [first[x], first[x + 1]); at least one each.
  const auto edges = [](int from, int to) {
    std::vector<int> first(static_cast<size_t>(to) + 1);
    // Edge i starts at i * from / to, worked out in 64 bits; shrinking 10 columns to 4 gives edges
    // 0, 2, 5, 7, 10, so the columns cover 2, 3, 2 and 3 source columns.
    for (int i = 0; i <= to; ++i) first[static_cast<size_t>(i)] = static_cast<int>(int64_t{i} * from / to);
    for (int i = 1; i <= to; ++i) first[static_cast<size_t>(i)] = std::max(first[static_cast<size_t>(i)], first[static_cast<size_t>(i) - 1] + 1);
    // The last edge is pinned to the source size so that the final column reaches the end.
    first[static_cast<size_t>(to)] = from;
    return first;
  };
  const std::vector<int> columns = edges(source.width, target.width);
  const std::vector<int> rows = edges(source.height, target.height);
  ParallelRows(
      0, target.height, int64_t{source.width} * source.height / target.height,
      [&](int ty) {
        thread_local std::vector<uint32_t> sums;
        // One sum per channel of each target pixel in the row, zeroed again for every target row.
        sums.assign(static_cast<size_t>(target.width) * static_cast<size_t>(channels), 0);
        // The target row's source rows, with the end kept within the source.
        const int y0 = rows[static_cast<size_t>(ty)], y1 = std::min(rows[static_cast<size_t>(ty) + 1], source.height);
        for (int y = y0; y < y1; ++y) {
          const uint8_t* s = source.bits + static_cast<ptrdiff_t>(y) * source.stride;
          uint32_t* sum = sums.data();
          for (int tx = 0; tx < target.width; ++tx, sum += channels) {
            const int x1 = std::min(columns[static_cast<size_t>(tx) + 1], source.width);
            for (int x = columns[static_cast<size_t>(tx)]; x < x1; ++x)
              for (int c = 0; c < channels; ++c) sum[c] += s[x * channels + c];
          }
        }
        uint8_t* d = target.bits + static_cast<ptrdiff_t>(ty) * target.stride;
        for (int tx = 0; tx < target.width; ++tx) {
          const uint32_t count = static_cast<uint32_t>(y1 - y0) *
                                 static_cast<uint32_t>(std::min(columns[static_cast<size_t>(tx) + 1], source.width) - columns[static_cast<size_t>(tx)]);
          for (int c = 0; c < channels; ++c) {
            const size_t i = static_cast<size_t>(tx) * static_cast<size_t>(channels) + static_cast<size_t>(c);
            // Rounded mean: half the count is added before dividing, so a sum of 10 over 4 pixels
            // gives (10 + 2) / 4 = 3.
            d[i] = static_cast<uint8_t>((sums[i] + count / 2) / count);
          }
        }
      },
      [](int) {});
}

}  // namespace mondoray
