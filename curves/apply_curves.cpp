/*
 * Applies tone curves to 8-bit grey and 24-bit colour bitmaps, either to a stored image or to a
 * frame of screen pixels. Each colour pixel first goes through its channel curve. It then goes
 * through a 256×256 table that MasterByLuminance builds from the master curve, indexed by the
 * pixel's luminance and channel value, so the RGB, luminance and mixed spaces all share one lookup
 * loop. ApplyCurvestoIEBitmap does the pixel work within a clamped rectangle and an optional mask.
 * ApplyCurves and the two-argument overload wrap it for a whole image. ApplyCurvesToShown runs it
 * on a copy of a screen frame and copies back only the selected pixels.
 */
#include "curves/apply_curves.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/grey_weights.h"
#include "engine/numeric.h"

namespace mondoray {

namespace {

// The master curve's result for channel value c (after its channel curve) in a pixel of
// luminance lum, at index lum * 256 + c. Only CurveSpace::Luminance and CurveSpace::Mixed depend on lum.
std::vector<uint8_t> MasterByLuminance(const CurveLut& master, CurveSpace space, int mixAmount) {
  // The table holds 65536 entries. For CurveSpace::Rgb every row is the master curve itself, so
  // luminance has no effect.
  std::vector<uint8_t> table(256 * 256);
  for (int lum = 0; lum < 256; ++lum) {
    uint8_t* row = table.data() + lum * 256;
    if (space == CurveSpace::Rgb) {
      std::copy(master.begin(), master.end(), row);
      continue;
    }
    const int lumNew = master[lum];
    // factor is the gain the master curve gives this luminance. At lum 0 it falls back to lumNew
    // itself, which avoids dividing by zero.
    const float factor = lum == 0 ? static_cast<float>(lumNew) : static_cast<float>(static_cast<long double>(lumNew) / lum);
    // Share of the luminance-preserving colour: more where the curve brightens dark tones.
    const int64_t share =
        Clamp<int64_t>(Round(static_cast<long double>((lumNew - lum) * (255 - lum)) / 255) + mixAmount, 0, 100);
    // Example: lum 100 mapped to 150 gives factor 1.5. With mixAmount 0, share is
    // round(50·155/255) = 30. Channel value 200 then becomes min(255, 300) = 255 preserved, and
    // Mixed takes 70% of master[200] plus 30% of 255.
    for (int c = 0; c < 256; ++c) {
      const int preserved = static_cast<int>(std::min<int64_t>(255, Round(c * static_cast<long double>(factor))));
      // Mixed weighs the master result against the preserved value by share percent. The integer
      // division truncates.
      row[c] = space == CurveSpace::Luminance ? static_cast<uint8_t>(preserved)
                              : static_cast<uint8_t>(((100 - share) * master[c] + share * preserved) / 100);
    }
  }
  return table;
}

// These are weighted percentages of the curve channels. A pixel whose weighted sum truncates to 0
// instead uses the midpoint of its largest and smallest channel.
int Luminance(int r, int g, int b) {
  constexpr GreyWeights<int> w = kCurveLuminancePercent;
  const int lum = (w.red * r + w.green * g + w.blue * b) / 100;
  return lum != 0 ? lum : (std::max({r, g, b}) + std::min({r, g, b})) / 2;
}

// This is a linear mix by m/255: m 255 gives processed and m 0 gives before. Example: processed
// 200, before 100 and m 128 give (25600 + 12700) / 255 = 150.
uint8_t Blend(int processed, int before, int m) { return static_cast<uint8_t>((processed * m + (255 - m) * before) / 255); }

}  // namespace

void ApplyCurvestoIEBitmap(const ToneCurves& curves, Bitmap& bitmap, const SelectionMask* mask,
                           const EditedRect& editedRect, bool useMask) {
  const auto start = std::chrono::steady_clock::now();
  // The rectangle is clamped to the bitmap. An inverted rectangle, or one wholly outside the
  // bitmap, leaves the loops below empty.
  const int left = std::max(editedRect.left, 0), top = std::max(editedRect.top, 0);
  const int right = std::min(editedRect.right, bitmap.Width() - 1);
  const int bottom = std::min(editedRect.bottom, bitmap.Height() - 1);
  const PixelFormat format = bitmap.Format();
  // The format check runs before any write, so a bitmap in another format returns unchanged.
  if (format != PixelFormat::Grey8 && format != PixelFormat::Rgb24) return;

  // A null or empty mask, or useMask false, changes every pixel in the rectangle. Only an 8-bit
  // mask blends. A mask of any other depth is read bit by bit, so each pixel is either fully
  // selected or not at all.
  const bool masked = useMask && mask && !mask->IsEmpty();
  const bool blend = masked && mask->bitsPerPixel == 8;
  // Degree of selection of (x, y), 0..255; outside the mask's own extent nothing is selected.
  auto selection = [&](const uint8_t* maskRow, int x) -> int {
    if (!maskRow || x >= mask->width) return 0;
    return blend ? maskRow[x] : (GetBit(maskRow, x) ? 255 : 0);
  };
  // Rows below the mask's height yield null, which the selection lambda reads as unselected.
  auto maskRowAt = [&](int y) -> const uint8_t* { return masked && y < mask->height ? mask->Row(y) : nullptr; };

  if (format == PixelFormat::Grey8) {
    CurveLut master;
    // A grey image uses curve 0 alone, built as a spline.
    curves.BuildLUT_Spline(0, master);
    for (int y = top; y <= bottom; ++y) {
      uint8_t* row = bitmap.GetScanLine(y);
      const uint8_t* maskRow = maskRowAt(y);
      for (int x = left; x <= right; ++x) {
        const int m = masked ? selection(maskRow, x) : 255;
        // Pixels that are not selected are skipped and keep their value.
        if (m == 0) continue;
        const uint8_t v = master[row[x]];
        row[x] = blend ? Blend(v, row[x], m) : v;
      }
    }
  } else {
    CurveLut master, red, green, blue;
    curves.BuildLUTs(master, red, green, blue);
    const std::vector<uint8_t> byLuminance = MasterByLuminance(master, curves.RGBSpace(), curves.ColorSpaceMixAmount());
    for (int y = top; y <= bottom; ++y) {
      Rgb* row = bitmap.RGBRow(y);
      const uint8_t* maskRow = maskRowAt(y);
      for (int x = left; x <= right; ++x) {
        const int m = masked ? selection(maskRow, x) : 255;
        if (m == 0) continue;
        Rgb& p = row[x];
        const uint8_t r1 = red[p.r], g1 = green[p.g], b1 = blue[p.b];
        // Luminance is taken after the channel curves and picks the master row. Each curved
        // channel then indexes that same row.
        const uint8_t* out = byLuminance.data() + Luminance(r1, g1, b1) * 256;
        if (blend) {
          // The Rgb is built as blue, green, red, matching the order used in the unblended branch.
          p = Rgb{Blend(out[b1], p.b, m), Blend(out[g1], p.g, m), Blend(out[r1], p.r, m)};
        } else {
          p = Rgb{out[b1], out[g1], out[r1]};
        }
      }
    }
  }

  // A long run on the user-interface thread hands the processor over once.
  if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500)) std::this_thread::yield();
}

// Covers the whole bitmap with no mask.
void ApplyCurvestoIEBitmap(const ToneCurves& curves, Bitmap& bitmap) {
  ApplyCurvestoIEBitmap(curves, bitmap, nullptr, EditedRect{0, 0, bitmap.Width() - 1, bitmap.Height() - 1}, false);
}

void ApplyCurvesToShown(const ToneCurves& curves, uint8_t* rows, ptrdiff_t stride, int width, int height,
                        const ShownArea& area, const SelectionMask* selection) {
  // Empty frames or pictures return before anything is allocated.
  if (width < 1 || height < 1 || area.pictureWidth < 1 || area.pictureHeight < 1) return;
  Bitmap shown;
  if (!shown.Allocate(width, height, PixelFormat::Rgb24)) return;  // a preview that cannot be made is left out
  const auto row = [&](int y) { return rows + y * stride; };
  // Each row copies only width·3 bytes, because stride may be larger. The curves run on the copy,
  // so the frame keeps its own pixels wherever the selection excludes them.
  for (int y = 0; y < height; ++y) std::memcpy(shown.GetScanLine(y), row(y), static_cast<size_t>(width) * 3);
  ApplyCurvestoIEBitmap(curves, shown);
  const bool useMask = selection && !selection->IsEmpty();
  // Clamped: the rounding at the picture's far edges must not reach past the mask.
  const auto pictureColumn = [&](int x) {
    // Example: left 0, originX 10, ratio 2 and scale 0.5 map frame column 30 to (0 + 15 − 10) /
    // 0.5 = picture column 10.
    return std::clamp(static_cast<int>(std::floor((area.left + x / area.ratio - area.originX) / area.scale)), 0,
                      area.pictureWidth - 1);
  };
  // The picture columns do not depend on y, so they are computed once for the whole frame.
  std::vector<int> columns(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) columns[static_cast<size_t>(x)] = pictureColumn(x);
  for (int y = 0; y < height; ++y) {
    uint8_t* out = row(y);
    const uint8_t* in = shown.GetScanLine(y);
    if (!useMask) {
      std::memcpy(out, in, static_cast<size_t>(width) * 3);
      continue;
    }
    const int by = std::clamp(static_cast<int>(std::floor((area.top + y / area.ratio - area.originY) / area.scale)), 0,
                              area.pictureHeight - 1);
    // Rows outside the selection's y1..y2 band keep the original frame pixels without testing each
    // pixel.
    if (by < selection->y1 || by > selection->y2) continue;
    for (int x = 0; x < width; ++x)
      if (selection->GetPixel(columns[static_cast<size_t>(x)], by) > 0) std::memcpy(out + 3 * x, in + 3 * x, 3);
  }
}

// The mask is used only when a selection exists. The whole image is the edited rectangle.
void ApplyCurves(Processor& proc, const ToneCurves& curves) {
  Bitmap& image = proc.Picture();
  const SelectionMask* selection = proc.Selection();
  ApplyCurvestoIEBitmap(curves, image, selection, EditedRect{0, 0, image.Width() - 1, image.Height() - 1},
                        selection != nullptr);
  proc.Update();
}

}  // namespace mondoray
