#include "shell/finish_preview.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/parallel_rows.h"

namespace mondoray {

namespace {

const SelectionMask* Honoured(const SelectionMask* selection) {
  return selection && !selection->IsEmpty() ? selection : nullptr;
}

// The selection as the edits read it: a pixel is changed where its mask value is not 0 (the
// window's selections are rectangles of whole pixels, one bit each).
bool Selected(const SelectionMask* selection, int x, int y) { return !selection || selection->GetPixel(x, y) != 0; }

}  // namespace

std::array<Rgb, 256> TonedGreys(const ToneSettings& tone) { return Toner(tone).Colours(); }

TonePreview::TonePreview(const Bitmap& picture, const SelectionMask* selection)
    : picture_(&picture), selection_(Honoured(selection)) {
  // The toning makes the picture 24-bit first; a grey one is read through the toned greys.
  if (picture.Format() != PixelFormat::Rgb24 && picture.Format() != PixelFormat::Grey8) {
    converted_.Assign(picture);
    converted_.SetPixelFormat(PixelFormat::Rgb24);
    picture_ = &converted_;
  }
}

void TonePreview::Render(const ToneSettings& tone, uint8_t* rows, size_t stride) const {
  const Bitmap& picture = *picture_;
  const int width = picture.Width();
  const bool changes = !tone.ChangesNothing();
  const Toner toner(tone);
  std::array<Rgb, 256> greys;
  for (size_t g = 0; g < greys.size(); ++g) greys[g] = {static_cast<uint8_t>(g), static_cast<uint8_t>(g), static_cast<uint8_t>(g)};
  const std::array<Rgb, 256>& colours = changes ? toner.Colours() : greys;
  ParallelRows(
      0, picture.Height(), width,
      [&](int y) {
        Rgb* out = reinterpret_cast<Rgb*>(rows + static_cast<size_t>(y) * stride);
        if (picture.Format() == PixelFormat::Grey8) {
          const uint8_t* in = picture.GetScanLine(y);
          for (int x = 0; x < width; ++x) out[x] = (Selected(selection_, x, y) ? colours : greys)[in[x]];
          return;
        }
        const Rgb* in = picture.RGBRow(y);
        if (!changes) {
          std::memcpy(out, in, static_cast<size_t>(width) * sizeof(Rgb));
        } else if (!selection_) {
          toner.ToneRow(in, width, out);
        } else {
          for (int x = 0; x < width; ++x)
            if (Selected(selection_, x, y))
              toner.ToneRow(in + x, 1, out + x);
            else
              out[x] = in[x];
        }
      },
      [](int) {});
}

GrainPreview::GrainPreview(const Bitmap& picture, const SelectionMask* selection)
    : source_(&picture), selection_(Honoured(selection)) {
  // The grain step works on Rgb24 or Grey8 and makes other forms fit first, as here; the seed
  // comes from the picture in that form.
  if (picture.Format() != PixelFormat::Rgb24 && picture.Format() != PixelFormat::Grey8) {
    converted_.Assign(picture);
    converted_.CheckFormat(FormatSet({PixelFormat::Rgb24, PixelFormat::Grey8}), true);
    source_ = &converted_;
  }
  fingerprint_ = PictureFingerprint(*source_);
}

void GrainPreview::Render(const FilmGrainSettings& grain, uint8_t* rows, size_t stride) {
  const Bitmap& source = *source_;
  const int width = source.Width(), height = source.Height();
  const size_t rowBytes = static_cast<size_t>(width) * (Grey() ? 1 : 3);
  // Without grain, or outside the selection, the picture's own bytes.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (grain.strength > 0) {
    x2 = width, y2 = height;
    if (selection_) x1 = selection_->x1, y1 = selection_->y1, x2 = selection_->x2 + 1, y2 = selection_->y2 + 1;
    if (!grained_.Allocate(width, height, source.Format())) throw std::bad_alloc();
    const GrainRenderer renderer(grain, width, height, fingerprint_);
    renderer.Render(source, grained_, x1, y1, x2, y2);
  }
  const size_t pixelBytes = Grey() ? 1 : 3;
  ParallelRows(
      0, height, width,
      [&](int y) {
        uint8_t* out = rows + static_cast<size_t>(y) * stride;
        std::memcpy(out, source.GetScanLine(y), rowBytes);
        if (y < y1 || y >= y2) return;
        const uint8_t* in = grained_.GetScanLine(y);
        if (!selection_) {
          std::memcpy(out, in, rowBytes);
          return;
        }
        for (int x = x1; x < x2; ++x)
          if (Selected(selection_, x, y)) std::memcpy(out + x * pixelBytes, in + x * pixelBytes, pixelBytes);
      },
      [](int) {});
}

}  // namespace mondoray
