/*
 * Sets up and tears down the frame an operation works in. BeginImageProcessing snapshots the
 * picture into the undo store, checks it, and, when the attached view has a non-empty selection,
 * copies the selection's bounding box (with palette and alpha) into a work bitmap the frame owns.
 * The operation edits frame.work. EndImageProcessing then writes that copy back through the mask,
 * blending per byte where the mask has 8 bits, and refreshes the view. Begin and End are called in
 * pairs on the same frame, with FinishWork after them.
 */
#include "engine/processor.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/errors.h"

namespace mondoray {

namespace {

// Pixel (x, y) of work becomes the image's (x + offX, y + offY) where the mask selects it.
void WriteBackThroughMask(const Bitmap& work, Bitmap& image, const SelectionMask& mask, int offX, int offY) {
  // Clamps the copy to the part of work that lands inside the image past the offset.
  const int w = std::min(work.Width(), image.Width() - offX);
  const int h = std::min(work.Height(), image.Height() - offY);
  const PixelFormat format = image.Format();
  // In these formats every channel is one byte, so a partial mask value can be blended byte by
  // byte. Grey16, Rgb48 and Float32 pixels are copied whole whenever they are selected.
  const bool byteChannels = format == PixelFormat::Grey8 || format == PixelFormat::Palette8 || format == PixelFormat::Rgb24 || format == PixelFormat::Rgb32 ||
                            format == PixelFormat::Cmyk || format == PixelFormat::Lab;
  const int bytesPerPixel = image.BitCount() / 8;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = work.GetScanLine(y);
    uint8_t* dst = image.GetScanLine(y + offY);
    const uint8_t* maskRow = mask.Row(y + offY);
    for (int x = 0; x < w; ++x) {
      const int ix = x + offX;
      // A 1-bit mask maps to 255 or 0, so any selected pixel counts as fully selected.
      int m = mask.bitsPerPixel == 1 ? (GetBit(maskRow, ix) ? 255 : 0) : maskRow[ix];
      if (m == 0) continue;
      if (format == PixelFormat::Bilevel) {
        SetBit(dst, ix, GetBit(src, x));
      } else if (mask.bitsPerPixel == 1 || !byteChannels) {
        // A 1-bit mask, or samples wider than a byte, copy the whole pixel.
        std::memcpy(dst + ix * bytesPerPixel, src + x * bytesPerPixel, static_cast<size_t>(bytesPerPixel));
      } else {
        for (int c = 0; c < bytesPerPixel; ++c) {
          uint8_t& d = dst[ix * bytesPerPixel + c];
          // Multiplying by m*1024 and shifting right by 18 moves d by m/256 of the gap. For
          // example, with m=128, src=200 and d=100, delta is 13107200, and 13107200 >> 18 is 50,
          // so d becomes 150.
          const int32_t delta = (src[x * bytesPerPixel + c] - d) * (m * 1024);
          d = static_cast<uint8_t>(d + static_cast<uint8_t>(delta >> 18));
        }
      }
    }
  }
}

}  // namespace

std::optional<ProcessingFrame> Processor::BeginImageProcessing(PixelFormatSet allowed, const std::string& caption) {
  // The snapshot is taken before the empty and format checks run.
  if (autoUndo) autoUndo->SaveCaptioned(Picture(), caption);
  Bitmap& image = Picture();
  if (image.IsEmpty() || !image.CheckFormat(allowed, autoConvertFormat)) return std::nullopt;

  ProcessingFrame frame;
  frame.x2 = image.Width();
  frame.y2 = image.Height();
  frame.work = &image;
  // A processor built on a bare Bitmap has no view, so it never has a selection.
  SelectionMask* mask = view_ ? view_->ActiveSelection() : nullptr;
  frame.mask = mask;
  if (mask && !mask->IsEmpty()) {
    // The copy and the write-back read the mask at the picture's coordinates.
    if (mask->width != image.Width() || mask->height != image.Height() || mask->x1 < 0 || mask->y1 < 0 ||
        mask->x2 >= image.Width() || mask->y2 >= image.Height())
      throw Error("the selection (" + std::to_string(mask->width) + " x " + std::to_string(mask->height) +
                  ") does not fit the picture (" + std::to_string(image.Width()) + " x " +
                  std::to_string(image.Height()) + ")");
    auto work = std::make_unique<Bitmap>();
    // The bounds are inclusive: x1=10 and x2=19 give w=10.
    const int w = mask->x2 - mask->x1 + 1, h = mask->y2 - mask->y1 + 1;
    if (!work->Allocate(w, h, image.Format())) throw std::bad_alloc();
    // The palette is copied so that Palette8 indices in the copy stand for the same colours.
    image.CopyPaletteTo(*work);
    image.CopyRectTo(*work, mask->x1, mask->y1, 0, 0, w, h);
    if (image.HasAlphaChannel()) {
      image.AlphaChannel().CopyRectTo(work->AlphaChannel(), mask->x1, mask->y1, 0, 0, w, h);
      work->AlphaChannel().SetFull(image.AlphaChannel().Full());
    }
    // The frame now covers the copy from (0,0). x1 and y1 stay 0.
    frame.x2 = w;
    frame.y2 = h;
    frame.work = work.get();
    // The frame owns the copy. If the operation throws, destroying the frame frees it and the
    // picture stays as it was.
    frame.selectionWork = std::move(work);
  }
  return frame;
}

void Processor::EndImageProcessing(ProcessingFrame& frame) {
  if (frame.selectionWork) {
    Bitmap& image = Picture();
    const Bitmap& work = *frame.selectionWork;
    const SelectionMask& mask = *frame.mask;
    // If the operation changed the copy's format, its colour pixels are not written back.
    if (work.Format() == image.Format()) WriteBackThroughMask(work, image, mask, mask.x1, mask.y1);
    const Bitmap* workAlpha = work.AlphaChannelIfAny();
    // The alpha is written back only when the copy's alpha is not marked full.
    if (workAlpha && !workAlpha->Full()) {
      WriteBackThroughMask(*workAlpha, image.AlphaChannel(), mask, mask.x1, mask.y1);
      image.AlphaChannel().SetFull(false);
    }
    frame.selectionWork.reset();
    // frame.work points at the picture again, since the copy it pointed to is gone.
    frame.work = &image;
  }
  Update();
}

void Processor::FinishWork() {
  // Progress can throw OperationCancelled here, and then onFinishWork is not raised.
  Progress(100);
  if (onFinishWork) onFinishWork(*this);
}

void Processor::Update() {
  if (view_) view_->Update();
}

SelectionMask* Processor::Selection() {
  SelectionMask* mask = view_ ? view_->ActiveSelection() : nullptr;
  return mask && !mask->IsEmpty() ? mask : nullptr;
}

}  // namespace mondoray
