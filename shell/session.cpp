#include "shell/session.h"

#include <optional>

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
void TSession::Edit(F&& edit, std::optional<GeometryStep> step) {
  TImageProc::UndoState before = MainImageProc.SaveUndoKeeping();
  try {
    edit();
  } catch (...) {
    if (before.Saved()) MainImageProc.Undo();
    MainImageProc.RestoreUndo(std::move(before));
    throw;
  }
  if (before.Saved()) stepsAtUndo_ = steps_;
  if (step && !original_.IsEmpty()) steps_.push_back(std::move(*step));
}

void TSession::Open(const std::string& path) {
  // These options stay on for the rest of the run.
  Params.RAW_AutoAdjustColors = true;
  Params.RAW_UseCameraWB = true;

  // Read once, through the checks of ReadFileBytes, for the estimate and the picture.
  ByteBuffer data = ReadFileBytes(path);
  std::optional<int> quality;
  const std::string extension = LowerExtension(path);
  if (extension == ".jpg" || extension == ".jpeg") quality = EstimateJpegQuality(data.Bytes());

  // The picture loads into fresh storage and the old file information is set aside, so that
  // a failed load leaves the current picture and its EXIF data as they were.
  TIEBitmap loaded;
  TIOParamsVals previous;
  previous.SwapFileInfo(Params);
  try {
    LoadFromMemory(data.Bytes(), path, loaded, Params);
    FilteredAdjustDPI(loaded, Params);
  } catch (...) {
    Params.SwapFileInfo(previous);
    throw;
  }
  data = ByteBuffer();  // the conversion after the load does not need the file's bytes

  // What the open replaces stays until the conversion has run: a cancelled conversion puts all
  // of it back, as if the photo had not been opened.
  struct Before {
    std::string fileName, openDir, saveDir;
    int jpegQuality;
    TImageProc::UndoState undo;
    BitmapView::Saved picture;
    TIEBitmap original;
    std::vector<GeometryStep> steps, stepsAtUndo;
  } before{FileName,
           OpenDir,
           SaveDir,
           Params.JPEG_Quality,
           MainImageProc.TakeUndo(),
           {std::move(loaded), {}, false},
           std::move(original_),
           std::move(steps_),
           std::move(stepsAtUndo_)};
  original_ = TIEBitmap();
  steps_.clear();
  stepsAtUndo_.clear();
  if (quality) Params.JPEG_Quality = *quality;
  FileName = path;
  OpenDir = FolderPart(path);
  if (SaveDir.empty()) SaveDir = OpenDir;
  view_.Swap(before.picture);
  if (KeepOriginal) original_.Assign(view_.IEBitmap());
  view_.Deselect();
  view_.Update();  // tells the window of the new picture
  if (!AfterLoad) return;
  try {
    AfterLoad(MainImageProc);
  } catch (const OperationCancelled&) {
    FileName = std::move(before.fileName);
    OpenDir = std::move(before.openDir);
    SaveDir = std::move(before.saveDir);
    Params.SwapFileInfo(previous);
    Params.JPEG_Quality = before.jpegQuality;
    MainImageProc.RestoreUndo(std::move(before.undo));
    original_ = std::move(before.original);
    steps_ = std::move(before.steps);
    stepsAtUndo_ = std::move(before.stepsAtUndo);
    view_.Swap(before.picture);
    view_.Update();
    throw;
  }
}

void TSession::Save(const std::string& name) {
  const TIEBitmap& image = view_.IEBitmap();
  // The thumbnail is made only for a file that carries it, while the writer encodes the pixels
  // where the format allows.
  SaveToFile(name, image, Params, [&image, &name](TIOParamsVals& params) {
    if (!SaveCarriesExifThumbnail(name, params)) return;
    params.EXIF_Bitmap.FreeImage();
    UpdateEXIFThumbnail(params, image, kExifThumbnailWidth, kExifThumbnailMaxHeight, rfTriangle);
  });
  SaveDir = FolderPart(name);
}

void TSession::Rotate(int quarterTurns) { RotateDegrees(90.0 * quarterTurns); }

void TSession::RotateDegrees(double angle) {
  Edit([&] { ::mondoray::Rotate(MainImageProc, angle, ierFast, -1); },
       GeometryStep::Turning(angle));
}

void TSession::Crop() {
  std::optional<GeometryStep> step;
  if (const TIEMask* selection = MainImageProc.Selection())
    step = GeometryStep::Cropping(*selection);
  Edit([this] { CropSel(MainImageProc, false); }, std::move(step));
  view_.Deselect();
}

void TSession::Resize(int width, int height, TResampleFilter filter) {
  if (width < 1 || height < 1) return;
  Resample(width, height, filter);
}

void TSession::Resample(int width, int height, TResampleFilter filter) {
  Edit([&] { ::mondoray::Resample(MainImageProc, width, height, filter, false); },
       GeometryStep::Resampling(width, height, filter));
}

TIEBitmap TSession::FilterPreview() {
  const TPreviewSize size = OptimizePreviewSize(Image().Width(), Image().Height());
  TIEBitmap preview;
  ResampleTo(MainImageProc, preview, size.width, size.height, rfLanczos3, false);
  return preview;
}

void TSession::ApplyFilter(TFilterType filter, int opacityPercent, int contrastStrength) {
  Edit([&] { FilterImage(MainImageProc, filter, opacityPercent, contrastStrength); });
}

void TSession::ApplyCurve(const std::function<const TRGBCurves*()>& choose) {
  // One snapshot only: the one from before the curve, even when the dialog is cancelled. A
  // failure puts back the store there was.
  TImageProc::UndoState before = MainImageProc.TakeUndo();
  try {
    Edit([&] {
      if (const TRGBCurves* curves = choose()) ApplyCurves(MainImageProc, *curves);
    });
  } catch (...) {
    MainImageProc.RestoreUndo(std::move(before));
    throw;
  }
}

void TSession::Undo() {
  if (!MainImageProc.CanUndo()) return;
  MainImageProc.Undo();
  steps_ = stepsAtUndo_;
}

TIEBitmap TSession::OriginalAsEdited() {
  BitmapView edited;
  if (original_.IsEmpty()) return std::move(edited.IEBitmap());
  edited.IEBitmap().Assign(original_);
  edited.SetBackground(view_.Background());
  TImageProc proc(edited);
  proc.SetUndoLimit(0);
  for (const GeometryStep& step : steps_) {
    switch (step.kind) {
      case GeometryStep::Turn: ::mondoray::Rotate(proc, step.angle, ierFast, -1); break;
      case GeometryStep::Crop:
        edited.Select(step.selection);
        CropSel(proc, false);
        edited.Deselect();
        break;
      case GeometryStep::Resample: ::mondoray::Resample(proc, step.width, step.height, step.filter, false); break;
    }
  }
  return std::move(edited.IEBitmap());
}

}  // namespace mondoray
