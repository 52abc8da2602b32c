#pragma once
// The open, edit and save flows without their user interface. The desktop window and
// mondoray-cli both drive one Session: it owns the picture being edited (in a headless view),
// its processor, its undo store, the file parameters, and the names the flows keep. Every
// change of the picture goes through it, so the rules of undo, selection and failure live here
// once. The caller disables its image commands while a flow runs and shows the exceptions it
// throws.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "curves/tone_curves.h"
#include "engine/global_settings.h"
#include "engine/processor.h"
#include "engine/image_view.h"
#include "engine/undo_store.h"
#include "imagefiles/file_info.h"
#include "shell/auto_convert.h"
#include "shell/edit.h"
#include "shell/filter_step.h"

namespace mondoray {

class Recipe;

class Session {
 private:
  BitmapView view_;  // before processor, which is attached to it

 public:
  Session() : processor(view_) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  BitmapView& View() { return view_; }
  Bitmap& Image() { return view_.Picture(); }
  // A picture has been opened (a failed open keeps the one there was).
  bool Loaded() const { return !view_.Picture().IsEmpty(); }

  // Opens path with kReadOptions; for a ".jpg"/".jpeg" name (any case) the quality estimated
  // from the file's tables becomes writeOptions.jpegQuality (a file without usable
  // tables keeps the quality there was); the file is loaded by its content and a picture of
  // unequal horizontal and vertical density is resampled to square pixels. On success the
  // picture and its parameters replace the old ones, fileName := path, openDir := its folder,
  // saveDir := openDir if it was empty, the undo store is cleared, the selection dropped, and
  // afterLoad runs. Throws ImageFileError naming the file and the cause; a failed open leaves
  // picture, parameters, names and undo store as they were.
  void Open(const std::string& path);

  // Writes the picture to name in the format of its extension, with the source's fileInfo and
  // options (writeOptions unless the caller chooses others), then
  // saveDir := name's folder. In a file that carries an EXIF thumbnail (a JPEG with EXIF data),
  // the source's is replaced by one of the current picture, 160 pixels wide (within 160 x 640),
  // so the preview shows what was saved (made of the picture as it is, whatever options.channels
  // asks of the file). Returns the colour channels written, 1 or 3 (see SaveToFile). Throws
  // ImageFileError, or OperationCancelled when the thread's cancel flag is raised; saveDir and the
  // file on disk then stay as they were.
  int Save(const std::string& name, const WriteOptions& options);
  int Save(const std::string& name) { return Save(name, writeOptions); }

  // The edits. Each tells the view of the new picture and takes an undo snapshot first (one undo
  // takes back exactly the last edit). When an edit throws, a failure or a cancel
  // (OperationCancelled, from the thread's cancel flag), the picture and the undo store return
  // to what they were before it. The undo store keeps one snapshot.

  // Turns the picture by quarterTurns times 90 degrees, counter-clockwise for positive counts.
  // The selection goes when the picture's shape changes.
  void Rotate(int quarterTurns);
  // Turns the picture by angle degrees (to thousandths), counter-clockwise for positive angles;
  // angles off the quarter turns enlarge the canvas, its corners in the view's background.
  void RotateDegrees(double angle);
  // Crops the picture to the selection's bounding rectangle and drops the selection. Takes an
  // undo snapshot first, also without a selection (the picture then stays).
  void Crop();
  // Resamples the picture to width x height with filter. A side below 1 leaves the picture (and
  // the undo store) as it is.
  void Resize(int width, int height, ResampleFilter filter);
  // Resamples the picture with filter by the size rule of ResampleTargetSize: -1 is proportional
  // to the other side, 0 the picture's own.
  void Resample(int width, int height, ResampleFilter filter);
  // The optimise dialog's preview: the picture resampled (Lanczos3) to OptimizePreviewSize. The
  // dialog runs FilterImage on it, as ApplyFilter does on the picture.
  Bitmap FilterPreview();
  // Blends filter's result into the picture (within the selection) at opacityPercent, as
  // FilterImage does. Takes an undo snapshot first.
  void ApplyFilter(FilterType filter, int opacityPercent, int contrastStrength);
  // The tone curve: the undo store keeps just the picture as it is now, whether a curve follows
  // or not; then choose runs (the window's curve dialog) and the curves it returns, if any, are
  // applied to the picture through the selection.
  void ApplyCurve(const std::function<const ToneCurves*()>& choose);
  // Returns the picture to the undo snapshot, which stays. Nothing without one. The history
  // returns to what it was at the snapshot (the last entry goes).
  void Undo();

  // Runs one edit (as ParseEdit gives it) through the flows above: undo snapshot, geometry for
  // OriginalAsEdited, the failure and cancel rules. "select", "deselect" and "curve-space" change
  // only the selection or the curve space of later curves. Throws EditError for an edit that
  // cannot be read, Error when it cannot run on this picture.
  void Apply(const Edit& edit);
  // Replays recipe's edits in order as one command: one undo takes all of them back. When one
  // fails or is cancelled, picture, selection, history and undo store are as they were before
  // the first; the error names the recipe's line (see ApplyRecipe in shell/recipe.h).
  void ApplyRecipe(const Recipe& recipe);
  // Returns the picture to what it was after the history's first entries: the photo as opened
  // (keepOriginal), converted by afterLoad and those entries replayed; the later ones go. One
  // command, taken back by one undo, with the failure rules of ApplyRecipe. Nothing without the
  // opened photo or when entries is not below the history's length.
  void GoBackTo(size_t entries);
  // The edits done since the photo was opened (not the automatic conversion on open), in the
  // form that replays them: applied to a fresh open of the same photo they give the same bytes;
  // crops and resizes travel to photos of other sizes. A selection that the next edit honours is
  // recorded as a select (or deselect) entry before it.
  const std::vector<Edit>& History() const { return history_; }

  // The photo as it was opened, before the automatic conversion, with the turns, crops and
  // resamplings done to the picture since (and not undone) done to it the same way, so that it
  // lines up with the picture. Made on each call; empty without keepOriginal or a photo.
  Bitmap OriginalAsEdited();
  // Keep the opened photo for OriginalAsEdited (the window compares with it; the CLI has no use
  // for the extra picture in memory). Takes effect at the next open.
  bool keepOriginal = false;

  // The conversion afterLoad runs (it passes them to AutoConvert): the mix now in effect, and
  // where the colour stage and the mix's counts go.
  ConversionChoices Conversion();
  // The mix the picture was converted with: the history's mix entry, else openMix.
  GreyMixSettings CurrentMix() const;
  // The pixels the last mix of the conversion mixed and clipped.
  const MixCounts& LastMixCounts() const { return mixCounts_; }
  // The mix of the conversion on open (the command line's --mix).
  GreyMixSettings openMix;
  // Keep the conversion's colour stage (the picture before its grey step), so that a mix edit
  // remakes the picture from it with the edits since replayed, as if the photo had been
  // converted with that mix. Without it (apply), a mix is a grey step on the picture as it is.
  // Takes effect at the next open.
  bool keepColourStage = false;
  // The colour stage with the turns, crops and resamplings since the open done to it, lined up
  // with the picture: what a mix preview works on. Empty without keepColourStage or a photo.
  Bitmap ColourStageAsEdited();
  // A colour stage is kept, in the 24-bit form a mix preview reads (none after a conversion that
  // failed before its grey step).
  bool HasColourStage() const { return !colourStage_.IsEmpty() && colourStage_.Format() == PixelFormat::Rgb24; }

  // Runs on processor after every successful load: the automatic conversion of a freshly
  // opened photo. When it throws, the loaded picture stays and the exception reaches the caller;
  // when it is cancelled, the open is undone: picture, selection, parameters, names and undo
  // store are the ones from before.
  std::function<void(Processor&)> afterLoad;

  Processor processor;
  // The edits' snapshots of the picture; the session takes them itself, so processor.autoUndo
  // stays off.
  UndoStore undo;
  // The raw reader takes the camera's white balance and brightens automatically.
  static constexpr ReadOptions kReadOptions{.rawAutoBrightness = true, .rawCameraWhiteBalance = true};
  // What the source said about itself, and how saves encode (the quality: the last JPEG opened).
  FileInfo fileInfo;
  WriteOptions writeOptions;
  std::string fileName;
  std::string openDir;  // with its trailing separator
  std::string saveDir;

 private:
  // A change of the picture's geometry, to be done to the original the same way.
  struct GeometryStep {
    enum Kind { Turn, Crop, Resample } kind = Turn;
    double angle = 0;
    SelectionMask selection;
    int width = 0, height = 0;
    ResampleFilter filter = ResampleFilter::None;

    static GeometryStep Turning(double angle) {
      GeometryStep step;
      step.angle = angle;
      return step;
    }
    static GeometryStep Cropping(const SelectionMask& selection) {
      GeometryStep step;
      step.kind = Crop;
      step.selection = selection;
      return step;
    }
    static GeometryStep Resampling(int width, int height, ResampleFilter filter) {
      GeometryStep step;
      step.kind = Resample;
      step.width = width;
      step.height = height;
      step.filter = filter;
      return step;
    }
  };
  // Runs edit after an undo snapshot; when it throws (a failure or a cancel), the picture
  // returns to the snapshot and the undo store to what it held before, as if the command had not
  // run. On success step, if any, joins the geometry done since the open, and record, if set
  // (read after edit ran), joins the history, after a select or deselect entry when the edit
  // honours the selection and the history's last one is not the view's.
  void RunEdit(const std::function<void()>& edit, std::optional<GeometryStep> step = std::nullopt, const std::optional<mondoray::Edit>& record = std::nullopt,
               bool honoursSelection = false);
  // Runs edits (each a command of its own) as one command: one undo snapshot from before the
  // first; when one throws, picture, selection, history and undo store return to before it.
  void RunAsOneCommand(const std::function<void()>& edits);
  // Crops to the selection (none: the picture stays), recording the crop as record if given.
  void CropSelection(const mondoray::Edit* record);
  void ResampleRecorded(int width, int height, ResampleFilter filter, const mondoray::Edit& record);
  // The select or deselect entry that makes the history's selection the view's, if they differ.
  std::optional<mondoray::Edit> SelectionEntry();
  // source with the geometry steps since the open done to it.
  Bitmap AsEdited(const Bitmap& source);
  // The picture made again from the colour stage with mix, recorded as record, and the other
  // edits of the history replayed: one command.
  void RemakeWithMix(const mondoray::Edit& record, const GreyMixSettings& mix);

  Bitmap original_;
  Bitmap colourStage_;
  MixCounts mixCounts_;
  std::vector<GeometryStep> steps_;        // done to the picture since the open
  std::vector<GeometryStep> stepsAtUndo_;  // those the undo snapshot had seen
  std::vector<mondoray::Edit> history_;         // done since the open
  std::vector<mondoray::Edit> historyAtUndo_;   // that the undo snapshot had seen
  CurveSpace curveSpace_ = CurveSpace::Mixed;   // left by curve-space for later curves
};

}  // namespace mondoray
