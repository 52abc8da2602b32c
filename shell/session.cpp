#include "shell/session.h"

#include <optional>
#include <utility>

#include "curves/apply_curves.h"
#include "geometry/crop.h"
#include "geometry/resample.h"
#include "geometry/rotate.h"
#include "imagefiles/adjust_dpi.h"
#include "imagefiles/codec.h"
#include "imagefiles/exif_thumbnail.h"
#include "imagefiles/file_bytes.h"
#include "imagefiles/image_io.h"
#include "imagefiles/jpeg_quality.h"
#include "shell/file_names.h"

namespace mondoray {

template <typename F>
void Session::Edit(F&& edit, std::optional<GeometryStep> step) {
  UndoStore::State before = undo.SaveKeeping(Image());
  try {
    edit();
  } catch (...) {
    if (before.Saved()) {
      undo.Undo(Image());
      view_.Update();
    }
    undo.Restore(std::move(before));
    throw;
  }
  if (before.Saved()) stepsAtUndo_ = steps_;
  if (step && !original_.IsEmpty()) steps_.push_back(std::move(*step));
}

void Session::Open(const std::string& path) {
  // Read once, through the checks of ReadFileBytes, for the estimate and the picture.
  ByteBuffer data = ReadFileBytes(path);
  std::optional<int> quality;
  const std::string extension = LowerExtension(path);
  if (extension == ".jpg" || extension == ".jpeg") quality = EstimateJpegQuality(data.Bytes());

  // The picture loads into fresh storage and the old file information is set aside, so that
  // a failed load leaves the current picture and its EXIF data as they were.
  Bitmap loaded;
  FileInfo previous;
  std::swap(previous, fileInfo);
  try {
    LoadFromMemory(data.Bytes(), path, loaded, fileInfo, kReadOptions);
    FilteredAdjustDPI(loaded, fileInfo);
  } catch (...) {
    std::swap(fileInfo, previous);
    throw;
  }
  data = ByteBuffer();  // the conversion after the load does not need the file's bytes

  // What the open replaces stays until the conversion has run: a cancelled conversion puts all
  // of it back, as if the photo had not been opened.
  struct Before {
    std::string fileName, openDir, saveDir;
    int jpegQuality;
    UndoStore::State undo;
    BitmapView::Saved picture;
    Bitmap original;
    std::vector<GeometryStep> steps, stepsAtUndo;
  } before{fileName,
           openDir,
           saveDir,
           writeOptions.jpegQuality,
           undo.Take(),
           {std::move(loaded), {}, false},
           std::move(original_),
           std::move(steps_),
           std::move(stepsAtUndo_)};
  original_ = Bitmap();
  steps_.clear();
  stepsAtUndo_.clear();
  if (quality) writeOptions.jpegQuality = *quality;
  fileName = path;
  openDir = FolderPart(path);
  if (saveDir.empty()) saveDir = openDir;
  view_.Swap(before.picture);
  if (keepOriginal) original_.Assign(view_.Picture());
  view_.Deselect();
  view_.Update();  // tells the window of the new picture
  if (!afterLoad) return;
  try {
    afterLoad(processor);
  } catch (const OperationCancelled&) {
    fileName = std::move(before.fileName);
    openDir = std::move(before.openDir);
    saveDir = std::move(before.saveDir);
    std::swap(fileInfo, previous);
    writeOptions.jpegQuality = before.jpegQuality;
    undo.Restore(std::move(before.undo));
    original_ = std::move(before.original);
    steps_ = std::move(before.steps);
    stepsAtUndo_ = std::move(before.stepsAtUndo);
    view_.Swap(before.picture);
    view_.Update();
    throw;
  }
}

void Session::Save(const std::string& name, const WriteOptions& options) {
  const Bitmap& image = view_.Picture();
  // The thumbnail is made only for a file that carries it, while the writer encodes the pixels
  // where the format allows.
  SaveToFile(name, image, fileInfo, options, [&image, &name](FileInfo& params) {
    if (!SaveCarriesExifThumbnail(name, params)) return;
    params.exifThumbnail.FreeImage();
    UpdateEXIFThumbnail(params, image, kExifThumbnailWidth, kExifThumbnailMaxHeight, ResampleFilter::Triangle);
  });
  saveDir = FolderPart(name);
}

void Session::Rotate(int quarterTurns) { RotateDegrees(90.0 * quarterTurns); }

void Session::RotateDegrees(double angle) {
  Edit([&] { ::mondoray::Rotate(processor, angle, RotateAntialias::Fast, -1); },
       GeometryStep::Turning(angle));
}

void Session::Crop() {
  std::optional<GeometryStep> step;
  if (const SelectionMask* selection = processor.Selection())
    step = GeometryStep::Cropping(*selection);
  Edit([this] { CropSel(processor, false); }, std::move(step));
  view_.Deselect();
}

void Session::Resize(int width, int height, ResampleFilter filter) {
  if (width < 1 || height < 1) return;
  Resample(width, height, filter);
}

void Session::Resample(int width, int height, ResampleFilter filter) {
  Edit([&] { ::mondoray::Resample(processor, width, height, filter, false); },
       GeometryStep::Resampling(width, height, filter));
}

Bitmap Session::FilterPreview() {
  const PreviewSize size = OptimizePreviewSize(Image().Width(), Image().Height());
  Bitmap preview;
  ResampleTo(processor, preview, size.width, size.height, ResampleFilter::Lanczos3, false);
  return preview;
}

void Session::ApplyFilter(FilterType filter, int opacityPercent, int contrastStrength) {
  Edit([&] { FilterImage(processor, filter, opacityPercent, contrastStrength); });
}

void Session::ApplyCurve(const std::function<const ToneCurves*()>& choose) {
  // One snapshot only: the one from before the curve, even when the dialog is cancelled. A
  // failure puts back the store there was.
  UndoStore::State before = undo.Take();
  try {
    Edit([&] {
      if (const ToneCurves* curves = choose()) ApplyCurves(processor, *curves);
    });
  } catch (...) {
    undo.Restore(std::move(before));
    throw;
  }
}

void Session::Undo() {
  if (!undo.CanUndo()) return;
  undo.Undo(Image());
  view_.Update();
  steps_ = stepsAtUndo_;
}

Bitmap Session::OriginalAsEdited() {
  BitmapView edited;
  if (original_.IsEmpty()) return std::move(edited.Picture());
  edited.Picture().Assign(original_);
  edited.SetBackground(view_.Background());
  Processor proc(edited);
  for (const GeometryStep& step : steps_) {
    switch (step.kind) {
      case GeometryStep::Turn: ::mondoray::Rotate(proc, step.angle, RotateAntialias::Fast, -1); break;
      case GeometryStep::Crop:
        edited.Select(step.selection);
        CropSel(proc, false);
        edited.Deselect();
        break;
      case GeometryStep::Resample: ::mondoray::Resample(proc, step.width, step.height, step.filter, false); break;
    }
  }
  return std::move(edited.Picture());
}

}  // namespace mondoray
