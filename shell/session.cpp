/*
 * Holds the session's flows for opening, saving, editing and undoing the picture. Each edit that
 * changes the picture passes through RunEdit, which takes an undo snapshot, runs the edit, rolls
 * back on any exception, and on success appends a geometry step to steps_ and a record to
 * history_. The copies stepsAtUndo_ and historyAtUndo_ hold what those lists were when the
 * snapshot was taken, and Undo copies them back. AsEdited replays steps_ onto original_ or
 * colourStage_ so that those pictures line up with the edited one. Open keeps everything it
 * replaces in a local record, so a cancelled afterLoad can put it all back.
 */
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
#include "engine/text.h"
#include "shell/edit_values.h"
#include "shell/file_names.h"

namespace mondoray {

void Session::RunEdit(const std::function<void()>& edit, std::optional<GeometryStep> step, const std::optional<mondoray::Edit>& record,
                      bool honoursSelection) {
  // The entry is worked out before edit runs, so it reflects the selection the edit acts through.
  std::optional<mondoray::Edit> selection;
  if (honoursSelection) selection = SelectionEntry();
  // before holds what the store held, plus whether this call saved a snapshot. When Saved() is
  // false there is no snapshot to roll the picture back from.
  UndoStore::State before = undo.SaveKeeping(Image());
  try {
    edit();
  } catch (...) {
    // The snapshot just taken returns the picture. Restore then puts back the older store
    // contents, so the failed edit leaves no trace in undo.
    if (before.Saved()) {
      undo.Undo(Image());
      view_.Update();
    }
    undo.Restore(std::move(before));
    throw;
  }
  // The lists are copied before the new step and record are pushed, so the copies hold the state
  // from before this edit. That state matches the snapshot's picture.
  if (before.Saved()) {
    stepsAtUndo_ = steps_;
    historyAtUndo_ = history_;
  }
  // A geometry step is kept only when there is a picture to replay it on later.
  if (step && (!original_.IsEmpty() || !colourStage_.IsEmpty())) steps_.push_back(std::move(*step));
  if (record) {
    // The select or deselect entry goes before the record, so a replay restores the selection
    // before the edit that uses it.
    if (selection) history_.push_back(std::move(*selection));
    history_.push_back(*record);
  }
}

std::optional<Edit> Session::SelectionEntry() {
  std::optional<Edit> recorded;  // the history's last select or deselect
  for (auto it = history_.rbegin(); it != history_.rend() && !recorded; ++it)
    if (it->kind == "select" || it->kind == "deselect") recorded = *it;
  // The processor's mask is read only while the view shows a selection.
  const SelectionMask* mask = view_.HasSelection() ? processor.Selection() : nullptr;
  Edit now = mask ? Edit{"select",
                         {std::to_string(mask->x1), std::to_string(mask->y1), std::to_string(mask->x2),
                          std::to_string(mask->y2)}}
                  : Edit{"deselect", {}};
  // With no select or deselect in the history, the history implies no selection, so only a present
  // mask needs an entry. For example, an empty history with no selection gives nullopt. A history
  // ending in "select 0 0 9 9" while the view holds that same mask also gives nullopt.
  if (recorded ? *recorded == now : !mask) return std::nullopt;
  return now;
}

void Session::Open(const std::string& path) {
  // Read once, through the checks of ReadFileBytes, for the estimate and the picture.
  ByteBuffer data = ReadFileBytes(path);
  std::optional<int> quality;
  const std::string extension = LowerExtension(path);
  // Only the lower-case extension is compared, and only these two names get a quality estimate.
  if (extension == ".jpg" || extension == ".jpeg") quality = EstimateJpegQuality(data.Bytes());

  // The picture loads into fresh storage and the old file information is set aside, so that
  // a failed load leaves the current picture and its EXIF data as they were.
  Bitmap loaded;
  // LoadFromMemory fills an empty FileInfo. The old one is kept in previous, both for a failed
  // load and for a cancelled conversion further down.
  FileInfo previous;
  std::swap(previous, fileInfo);
  try {
    LoadFromMemory(data.Bytes(), path, loaded, fileInfo, kReadOptions);
    FilteredAdjustDPI(loaded, fileInfo);
  } catch (...) {
    std::swap(fileInfo, previous);
    throw;
  }
  // The file's bytes are released before afterLoad runs.
  data = ByteBuffer();  // the conversion after the load does not need the file's bytes

  // What the open replaces stays until the conversion has run: a cancelled conversion puts all
  // of it back, as if the photo had not been opened.
  struct Before {
    // The members moved into this record are left in an unspecified state, which is why they are
    // cleared again below.
    std::string fileName, openDir, saveDir;
    int jpegQuality;
    // Take empties the undo store, so the new picture starts with no snapshot.
    UndoStore::State undo;
    // This holds the loaded picture at first. Swap then trades it with the view's, so the record
    // ends up holding the old picture, and a second Swap brings that picture back.
    BitmapView::Saved picture;
    Bitmap original, colourStage;
    MixCounts mixCounts;
    std::vector<GeometryStep> steps, stepsAtUndo;
    std::vector<mondoray::Edit> history, historyAtUndo;
    CurveSpace curveSpace;
  } before{fileName,
           openDir,
           saveDir,
           writeOptions.jpegQuality,
           undo.Take(),
           {std::move(loaded), {}, false},
           std::move(original_),
           std::move(colourStage_),
           mixCounts_,
           std::move(steps_),
           std::move(stepsAtUndo_),
           std::move(history_),
           std::move(historyAtUndo_),
           curveSpace_};
  // The cleared values set here are the state of a freshly opened photo.
  history_.clear();
  historyAtUndo_.clear();
  curveSpace_ = CurveSpace::Mixed;
  original_ = Bitmap();
  colourStage_ = Bitmap();
  mixCounts_ = {};
  steps_.clear();
  stepsAtUndo_.clear();
  if (quality) writeOptions.jpegQuality = *quality;
  fileName = path;
  openDir = FolderPart(path);
  // saveDir defaults to the open folder only when no save folder has been set yet.
  if (saveDir.empty()) saveDir = openDir;
  view_.Swap(before.picture);
  // The original is copied before afterLoad runs, so it is the photo before the automatic
  // conversion.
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
    colourStage_ = std::move(before.colourStage);
    mixCounts_ = before.mixCounts;
    steps_ = std::move(before.steps);
    stepsAtUndo_ = std::move(before.stepsAtUndo);
    history_ = std::move(before.history);
    historyAtUndo_ = std::move(before.historyAtUndo);
    curveSpace_ = before.curveSpace;
    view_.Swap(before.picture);
    view_.Update();
    throw;
  }
}

int Session::Save(const std::string& name, const WriteOptions& options) {
  const Bitmap& image = view_.Picture();
  // The thumbnail is made only for a file that carries it, while the writer encodes the pixels
  // where the format allows.
  const int channels = SaveToFile(name, image, fileInfo, options, [&image, &name](FileInfo& params) {
    // The old thumbnail is freed and a new one is made from the current picture, not from what the
    // options turn it into in the file.
    if (!SaveCarriesExifThumbnail(name, params)) return;
    params.exifThumbnail.FreeImage();
    UpdateEXIFThumbnail(params, image, kExifThumbnailWidth, kExifThumbnailMaxHeight, ResampleFilter::Triangle);
  });
  // saveDir is updated only after SaveToFile returns, so a throw leaves it unchanged.
  saveDir = FolderPart(name);
  return channels;
}

// For example, -1 becomes -90.0 degrees, a clockwise quarter turn.
void Session::Rotate(int quarterTurns) { RotateDegrees(90.0 * quarterTurns); }

void Session::RotateDegrees(double angle) {
  const mondoray::Edit record{"rotate", {NumberText(angle)}};
  RunEdit([&] { ::mondoray::Rotate(processor, angle, RotateAntialias::Fast, -1); },
          GeometryStep::Turning(angle), record);
}

void Session::Crop() { CropSelection(nullptr); }

void Session::CropSelection(const mondoray::Edit* record) {
  std::optional<GeometryStep> step;
  std::optional<mondoray::Edit> recorded;
  // A crop step is recorded whenever the processor has a selection. The history record is written
  // only for a non-empty selection or a record the caller gives.
  if (const SelectionMask* selection = processor.Selection()) {
    step = GeometryStep::Cropping(*selection);
    if (record) {
      recorded = *record;
    } else if (!selection->IsEmpty()) {
      const double width = Image().Width(), height = Image().Height();
      // Each end fraction is one past the last pixel over the side. For example, x1=10 and x2=109
      // on a width of 200 give 0.05 and 0.55, and the pixels are kept alongside.
      recorded = mondoray::Edit{"crop",
                                {NumberText(selection->x1 / width), NumberText(selection->y1 / height),
                                 NumberText((selection->x2 + 1) / width), NumberText((selection->y2 + 1) / height),
                                 std::to_string(selection->x1), std::to_string(selection->y1),
                                 std::to_string(selection->x2), std::to_string(selection->y2)}};
    }
  }
  // RunEdit still takes a snapshot when there is no selection, even though the picture then stays
  // as it was.
  RunEdit([this] { CropSel(processor, false); }, std::move(step), recorded);
  // The selection is dropped only after a successful crop, because an exception skips this line.
  view_.Deselect();
}

void Session::Resize(int width, int height, ResampleFilter filter) {
  // A side of -1 or 0 is rejected here, although Resample accepts them as size rules.
  if (width < 1 || height < 1) return;
  Resample(width, height, filter);
}

void Session::Resample(int width, int height, ResampleFilter filter) {
  ResampleRecorded(width, height, filter,
                   mondoray::Edit{"resample",
                                  {std::to_string(width), std::to_string(height),
                                   ToLowerAscii(ResampleFilterName(filter))}});
}

void Session::ResampleRecorded(int width, int height, ResampleFilter filter, const mondoray::Edit& record) {
  RunEdit([&] { ::mondoray::Resample(processor, width, height, filter, false); },
          GeometryStep::Resampling(width, height, filter), record);
}

// The preview is drawn into a separate Bitmap, so no snapshot or history entry results.
Bitmap Session::FilterPreview() {
  const PreviewSize size = OptimizePreviewSize(Image().Width(), Image().Height());
  Bitmap preview;
  ResampleTo(processor, preview, size.width, size.height, ResampleFilter::Lanczos3, false);
  return preview;
}

void Session::ApplyFilter(FilterType filter, int opacityPercent, int contrastStrength) {
  const mondoray::Edit record{"optimise",
                              {std::string(FilterInfoOf(filter).name), std::to_string(opacityPercent),
                               std::to_string(contrastStrength)}};
  // Passing true makes the current selection be recorded before the optimise entry.
  RunEdit([&] { FilterImage(processor, filter, opacityPercent, contrastStrength); }, std::nullopt, record, true);
}

void Session::ApplyCurve(const std::function<const ToneCurves*()>& choose) {
  // One snapshot only: the one from before the curve, even when the dialog is cancelled. A
  // failure puts back the store there was.
  UndoStore::State before = undo.Take();
  std::optional<mondoray::Edit> record;
  try {
    RunEdit(
        [&] {
          if (const ToneCurves* curves = choose()) {
            ApplyCurves(processor, *curves);
            // record is passed to RunEdit by reference and read after the lambda runs, so a dialog
            // that returns no curves adds no history entry.
            record = CurveEditOf(*curves);
          }
        },
        std::nullopt, record, true);
  } catch (...) {
    undo.Restore(std::move(before));
    throw;
  }
}

void Session::Undo() {
  if (!undo.CanUndo()) return;
  undo.Undo(Image());
  view_.Update();
  // These are copies, not moves, so a second Undo returns the same lists again.
  steps_ = stepsAtUndo_;
  history_ = historyAtUndo_;
}

ConversionChoices Session::Conversion() {
  // The colour stage is offered to the conversion only when keepColourStage is set.
  return {.mix = CurrentMix(), .colourStage = keepColourStage ? &colourStage_ : nullptr, .mixCounts = &mixCounts_};
}

GreyMixSettings Session::CurrentMix() const {
  // The latest mix entry in the history wins over any earlier one.
  for (auto it = history_.rbegin(); it != history_.rend(); ++it)
    if (it->kind == "mix") return GreyMixOf(*it);
  return openMix;
}

Bitmap Session::OriginalAsEdited() { return AsEdited(original_); }

Bitmap Session::ColourStageAsEdited() { return AsEdited(colourStage_); }

Bitmap Session::AsEdited(const Bitmap& source) {
  // A separate view and processor are used so the session's picture and selection are untouched.
  // The background is copied so rotations fill their corners the same way.
  BitmapView edited;
  if (source.IsEmpty()) return std::move(edited.Picture());
  edited.Picture().Assign(source);
  edited.SetBackground(view_.Background());
  Processor proc(edited);
  for (const GeometryStep& step : steps_) {
    switch (step.kind) {
      case GeometryStep::Turn: ::mondoray::Rotate(proc, step.angle, RotateAntialias::Fast, -1); break;
      case GeometryStep::Crop:
        // A crop step replays its stored selection on this separate view before cropping.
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
