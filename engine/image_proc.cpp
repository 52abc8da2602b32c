/*
 * BeginImageProcessing saves undo and checks the format. Under a non-empty selection, it gives the
 * operation a copy of the selection's bounding rectangle. EndImageProcessing blends that copy back
 * through the mask and updates the view, so the two are called as a pair on one frame. Undo keeps
 * a capped list of snapshots, oldest dropped first.
 */
#include "engine/image_proc.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/errors.h"

namespace mondoray {

namespace {

// Pixel (x, y) of work becomes the image's (x + offX, y + offY) where the mask selects it.
void WriteBackThroughMask(const TIEBitmap& work, TIEBitmap& image, const TIEMask& mask, int offX, int offY) {
  // Clipped so nothing is written past the image's edge.
  const int w = std::min(work.Width(), image.Width() - offX);
  const int h = std::min(work.Height(), image.Height() - offY);
  const TIEPixelFormat format = image.PixelFormat();
  const bool byteChannels = format == ie8g || format == ie8p || format == ie24RGB || format == ie32RGB ||
                            format == ieCMYK || format == ieCIELab;
  const int bytesPerPixel = image.BitCount() / 8;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = work.GetScanLine(y);
    uint8_t* dst = image.GetScanLine(y + offY);
    const uint8_t* maskRow = mask.Row(y + offY);
    for (int x = 0; x < w; ++x) {
      const int ix = x + offX;
      // A 1-bit mask selects fully (255) or not at all; an 8-bit mask weights from 0 to 255.
      int m = mask.BitsPerPixel == 1 ? (GetBit(maskRow, ix) ? 255 : 0) : maskRow[ix];
      if (m == 0) continue;
      if (format == ie1g) {
        SetBit(dst, ix, GetBit(src, x));
      } else if (mask.BitsPerPixel == 1 || !byteChannels) {
        // Whole pixels are copied where the mask is all-or-nothing or the channels are not single
        // bytes.
        std::memcpy(dst + ix * bytesPerPixel, src + x * bytesPerPixel, static_cast<size_t>(bytesPerPixel));
      } else {
        for (int c = 0; c < bytesPerPixel; ++c) {
          uint8_t& d = dst[ix * bytesPerPixel + c];
          // d moves by m/256 of the difference, since m * 1024 >> 18 is m / 256. d 100, src 200, m
          // 128 give 13107200 >> 18 = 50, so d becomes 150. src 100 over d 200 gives -50, which
          // the uint8_t casts wrap to d 150.
          const int32_t delta = (src[x * bytesPerPixel + c] - d) * (m * 1024);
          d = static_cast<uint8_t>(d + static_cast<uint8_t>(delta >> 18));
        }
      }
    }
  }
}

}  // namespace

std::optional<TImageProcFrame> TImageProc::BeginImageProcessing(TIEPixelFormatSet allowed, const std::string& caption) {
  // The snapshot comes before the checks, so a refused picture may still leave an undo entry.
  if (AutoUndo) SaveUndoCaptioned(caption);
  TIEBitmap& image = IEBitmap();
  if (image.IsEmpty() || !image.CheckFormat(allowed, AutoConvertFormat)) return std::nullopt;

  TImageProcFrame frame;
  frame.x2 = image.Width();
  frame.y2 = image.Height();
  frame.work = &image;
  TIEMask* mask = view_ ? view_->SelectionMask() : nullptr;
  frame.mask = mask;
  if (mask && !mask->IsEmpty()) {
    // The copy and the write-back read the mask at the picture's coordinates.
    if (mask->Width != image.Width() || mask->Height != image.Height() || mask->X1 < 0 || mask->Y1 < 0 ||
        mask->X2 >= image.Width() || mask->Y2 >= image.Height())
      throw Error("the selection (" + std::to_string(mask->Width) + " x " + std::to_string(mask->Height) +
                  ") does not fit the picture (" + std::to_string(image.Width()) + " x " +
                  std::to_string(image.Height()) + ")");
    // The operation works on a copy of the bounding rectangle, palette and alpha included, and
    // frame.x2, frame.y2 become its size.
    auto work = std::make_unique<TIEBitmap>();
    const int w = mask->X2 - mask->X1 + 1, h = mask->Y2 - mask->Y1 + 1;
    if (!work->Allocate(w, h, image.PixelFormat())) throw std::bad_alloc();
    image.CopyPaletteTo(*work);
    image.CopyRectTo(*work, mask->X1, mask->Y1, 0, 0, w, h);
    if (image.HasAlphaChannel()) {
      image.AlphaChannel().CopyRectTo(work->AlphaChannel(), mask->X1, mask->Y1, 0, 0, w, h);
      work->AlphaChannel().SetFull(image.AlphaChannel().Full());
    }
    frame.x2 = w;
    frame.y2 = h;
    frame.work = work.get();
    frame.selectionWork = std::move(work);
  }
  return frame;
}

void TImageProc::EndImageProcessing(TImageProcFrame& frame) {
  if (frame.selectionWork) {
    TIEBitmap& image = IEBitmap();
    const TIEBitmap& work = *frame.selectionWork;
    const TIEMask& mask = *frame.mask;
    // Pixels go back only if the operation kept the format. An alpha channel that is not full goes
    // back too, marking the picture's alpha not full.
    if (work.PixelFormat() == image.PixelFormat()) WriteBackThroughMask(work, image, mask, mask.X1, mask.Y1);
    const TIEBitmap* workAlpha = work.AlphaChannelIfAny();
    if (workAlpha && !workAlpha->Full()) {
      WriteBackThroughMask(*workAlpha, image.AlphaChannel(), mask, mask.X1, mask.Y1);
      image.AlphaChannel().SetFull(false);
    }
    // Update runs with or without a selection.
    frame.selectionWork.reset();
    frame.work = &image;
  }
  Update();
}

void TImageProc::FinishWork() {
  Progress(100);
  if (OnFinishWork) OnFinishWork(*this);
}

void TImageProc::Update() {
  if (view_) view_->Update();
}

TIEMask* TImageProc::Selection() {
  TIEMask* mask = view_ ? view_->SelectionMask() : nullptr;
  return mask && !mask->IsEmpty() ? mask : nullptr;
}

void TImageProc::SaveUndo() {
  // A limit of zero or less turns undo off; pictures under 2 x 2 are not saved.
  if (undoLimit_ <= 0) return;
  const TIEBitmap& image = IEBitmap();
  if (image.Width() < 2 || image.Height() < 2) return;
  auto snapshot = std::make_unique<TIEBitmap>();
  snapshot->Assign(image);
  while (!undo_.empty() && static_cast<int>(undo_.size()) >= undoLimit_) undo_.erase(undo_.begin());
  // With limit 3 and three entries the oldest was erased, so at most three remain after the push.
  undo_.push_back(UndoEntry{std::move(snapshot), std::string()});
}

void TImageProc::SaveUndoCaptioned(const std::string& caption) {
  const TIEBitmap& image = IEBitmap();
  if (image.Width() < 2 || image.Height() < 2) return;
  const size_t before = undo_.size();
  const TIEBitmap* newestBefore = before ? undo_.back().snapshot.get() : nullptr;
  SaveUndo();
  // At the limit the count stays the same, so a changed newest snapshot also shows a save; only
  // then is the caption set.
  if (!undo_.empty() && (undo_.size() != before || undo_.back().snapshot.get() != newestBefore))
    undo_.back().caption = caption;
}

void TImageProc::Undo() {
  if (undo_.empty()) return;
  // The entry stays in the list.
  IEBitmap().Assign(*undo_.back().snapshot);
  Update();
}

TImageProc::UndoState TImageProc::SaveUndoKeeping() {
  UndoState before;
  before.entries_ = undo_;  // shares the snapshots
  const TIEBitmap* newestBefore = undo_.empty() ? nullptr : undo_.back().snapshot.get();
  SaveUndo();
  before.saved_ = !undo_.empty() && undo_.back().snapshot.get() != newestBefore;
  return before;
}

TImageProc::UndoState TImageProc::TakeUndo() {
  UndoState taken;
  taken.entries_ = std::move(undo_);
  // A moved-from vector is only valid, so clear makes the list surely empty.
  undo_.clear();
  return taken;
}

}  // namespace mondoray
