// Session::Apply: an edit value run through the session's flows.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/errors.h"
#include "engine/pixel_format.h"
#include "geometry/resample.h"
#include "shell/auto_convert.h"
#include "shell/edit_values.h"
#include "shell/recipe.h"
#include "shell/session.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

int IntOf(const Edit& edit, size_t index) { return std::stoi(edit.arguments.at(index)); }
double DoubleOf(const Edit& edit, size_t index) { return std::stod(edit.arguments.at(index)); }
bool BoolOf(const Edit& edit, size_t index) { return edit.arguments.at(index) == "true"; }

}  // namespace

void Session::Apply(const Edit& given) {
  // The canonical form, checked, whoever made the value.
  const Edit edit = ParseEdit(PrintEdit(given));
  const std::string& kind = edit.kind;
  // Tonal steps record the edit, honour the selection, and add no geometry step.
  auto tonal = [&](auto&& run) { RunEdit([&] { run(processor); }, std::nullopt, edit, true); };

  if (kind == "select") {
    const int x1 = IntOf(edit, 0), y1 = IntOf(edit, 1), x2 = IntOf(edit, 2), y2 = IntOf(edit, 3);
    const Bitmap& image = Image();
    // Only the start corner is checked here. The end corner is passed to SelectRect as given.
    if (x1 >= image.Width() || y1 >= image.Height())
      throw Error("the selection starting at (" + std::to_string(x1) + ", " + std::to_string(y1) +
                  ") lies outside the " + std::to_string(image.Width()) + " x " + std::to_string(image.Height()) +
                  " image");
    // A select or deselect takes no snapshot and adds no entry itself. SelectionEntry records it
    // before the next edit that honours the selection.
    view_.SelectRect(x1, y1, x2, y2);
  } else if (kind == "deselect") {
    view_.Deselect();
  } else if (kind == "curve-space") {
    curveSpace_ = *CurveSpaceFromName(edit.arguments.at(0));
  } else if (kind == "pixel-format") {
    const PixelFormat format = *PixelFormatFromName(edit.arguments.at(0));
    // A pixel-format change is recorded without a selection entry.
    RunEdit(
        [&] {
          Image().SetPixelFormat(format);
          view_.Update();
        },
        std::nullopt, edit);
  } else if (kind == "gain-offset") {
    tonal([](Processor& p) { GainOffsetStretch(p); });
  } else if (kind == "grey-world") {
    tonal([](Processor& p) { GreyWorldBalance(p); });
  } else if (kind == "grey") {
    tonal([](Processor& p) { GreyByLuminance(p); });
  } else if (kind == "mix") {
    const GreyMixSettings mix = GreyMixOf(edit);
    WeightsOf(mix);  // a mix that cannot be made changes nothing
    // Without a colour stage the mix is a grey step on the picture as it is now. With one, the
    // picture is remade from that stage.
    if (colourStage_.IsEmpty())
      tonal([&mix](Processor& p) { GreyMix(p, mix); });
    else
      RemakeWithMix(edit, mix);
  } else if (kind == "contrast") {
    tonal([amount = DoubleOf(edit, 0)](Processor& p) { ContrastEqualize(p, amount); });
  } else if (kind == "depth") {
    tonal([gamma = DoubleOf(edit, 0), saturation = IntOf(edit, 1)](Processor& p) {
      DepthCorrection(p, gamma, saturation);
    });
  } else if (kind == "auto") {
    tonal([](Processor& p) { AutoConvert(p); });
  } else if (kind == "auto-equalize") {
    tonal([](Processor& p) { AutoEqualize(p); });
  } else if (kind == "sharpen") {
    tonal([intensity = IntOf(edit, 0), rate = DoubleOf(edit, 1)](Processor& p) { EdgeSharpen(p, intensity, rate); });
  } else if (kind == "wallis") {
    tonal([&edit](Processor& p) {
      WallisFilter(p, IntOf(edit, 0), IntOf(edit, 1), IntOf(edit, 2), IntOf(edit, 3), IntOf(edit, 4), IntOf(edit, 5),
                   IntOf(edit, 6), BoolOf(edit, 7));
    });
  } else if (kind == "grain") {
    tonal([grain = GrainOf(edit)](Processor& p) { FilmGrain(p, grain); });
  } else if (kind == "tone") {
    tonal([tone = ToneOf(edit)](Processor& p) { Tone(p, tone); });
  } else if (kind == "edge-map") {
    tonal([&edit](Processor& p) {
      EdgeMap(p, DoubleOf(edit, 0), DoubleOf(edit, 1), IntOf(edit, 2), IntOf(edit, 3), BoolOf(edit, 4));
    });
  } else if (kind == "optimise") {
    // ApplyFilter builds its own record from these values.
    ApplyFilter(*FilterTypeFromName(edit.arguments.at(0)), IntOf(edit, 1), IntOf(edit, 2));
  } else if (kind == "curve") {
    ToneCurves curves;
    // The curve is read in the curve space that the last curve-space step left.
    ToneCurvesFromEdit(edit, curveSpace_, curves);
    ApplyCurve([&curves] { return &curves; });
  } else if (kind == "rotate") {
    RotateDegrees(DoubleOf(edit, 0));
  } else if (kind == "crop") {
    // With no arguments, the crop uses the selection the view has now.
    if (edit.arguments.empty()) {
      Crop();
      return;
    }
    // The fractions' rectangle on this picture: on the photo the crop was made on they give back
    // its pixels exactly (the fractions are the pixels over the sides, to the last bit).
    const int width = Image().Width(), height = Image().Height();
    if (width < 1 || height < 1) throw Error("there is no picture to crop");
    // For example, fractions 0.05 and 0.55 on a width of 400 give x1=20 and x2=220-1=219. The
    // clamps keep both corners inside the picture, with each end at or after its start.
    auto pixel = [](double fraction, int side) { return static_cast<int>(std::lround(fraction * side)); };
    int x1 = pixel(DoubleOf(edit, 0), width), y1 = pixel(DoubleOf(edit, 1), height);
    int x2 = pixel(DoubleOf(edit, 2), width) - 1, y2 = pixel(DoubleOf(edit, 3), height) - 1;
    x1 = std::clamp(x1, 0, width - 1), y1 = std::clamp(y1, 0, height - 1);
    x2 = std::clamp(x2, x1, width - 1), y2 = std::clamp(y2, y1, height - 1);
    view_.SelectRect(x1, y1, x2, y2);
    // The record keeps the four fractions and replaces the pixel arguments with the ones used on
    // this picture.
    Edit record = edit;
    record.arguments.resize(4);
    for (int v : {x1, y1, x2, y2}) record.arguments.push_back(std::to_string(v));
    CropSelection(&record);
  } else if (kind == "resample") {
    const std::string& first = edit.arguments.at(0);
    const ResampleFilter filter = *ResampleFilterFromName(edit.arguments.back());
    int width = 0, height = 0;
    if (first.rfind("long:", 0) == 0) {
      // The given length goes to the longer side, or to the width when the sides are equal. The
      // other side gets -1, meaning proportional. For example, 6000 x 4000 with "long:1500" gives
      // 1500 x -1.
      const int side = std::stoi(first.substr(5));
      (Image().Width() >= Image().Height() ? width : height) = side;
      (Image().Width() >= Image().Height() ? height : width) = -1;
    } else if (first.back() == '%') {
      // For example, 3000 x 2000 at "50%" gives 1500 x 1000. No side goes below 1.
      const double percent = std::stod(first.substr(0, first.size() - 1));
      width = std::max(1, static_cast<int>(std::lround(Image().Width() * percent / 100)));
      height = std::max(1, static_cast<int>(std::lround(Image().Height() * percent / 100)));
    } else {
      width = IntOf(edit, 0);
      height = IntOf(edit, 1);
    }
    // The edit is recorded as given, so "long:" and percent forms replay relative to the picture
    // they meet.
    ResampleRecorded(width, height, filter, edit);
  } else {
    throw EditError("step " + kind + " cannot run here", 0);
  }
}

void Session::RunAsOneCommand(const std::function<void()>& edits) {
  // The snapshot from before the first edit is taken out of the store while the edits run (each
  // takes its own), then put back as the recipe's one snapshot: no picture beyond the undo
  // store's is kept. A picture too small for a snapshot is copied instead.
  UndoStore::State before = undo.SaveKeeping(Image());
  UndoStore::State recipeSnapshot = undo.Take();
  Bitmap copy;
  if (!before.Saved()) copy.Assign(Image());
  const SelectionMask selection = view_.HasSelection() ? *processor.Selection() : SelectionMask();
  const bool selecting = view_.Selecting();
  std::vector<GeometryStep> steps = steps_, stepsAtUndo = stepsAtUndo_;
  std::vector<mondoray::Edit> history = history_, historyAtUndo = historyAtUndo_;
  const CurveSpace curveSpace = curveSpace_;
  try {
    edits();
  } catch (...) {
    // On failure, the outer snapshot is put back and undone to restore the picture, or the copy is
    // used when no snapshot was taken. After that, the store returns to its earlier state.
    if (before.Saved()) {
      undo.Restore(std::move(recipeSnapshot));
      undo.Undo(Image());
    } else {
      Image() = std::move(copy);
    }
    undo.Restore(std::move(before));
    // The selection is reinstated only when the view was selecting a non-empty mask. Otherwise it
    // is cleared.
    if (selecting && !selection.IsEmpty())
      view_.Select(selection);
    else
      view_.Deselect();
    view_.Update();
    steps_ = std::move(steps);
    stepsAtUndo_ = std::move(stepsAtUndo);
    history_ = std::move(history);
    historyAtUndo_ = std::move(historyAtUndo);
    curveSpace_ = curveSpace;
    throw;
  }
  // On success the store holds only the snapshot from before the first edit. The undo copies are
  // set to the lists from before the command, so one Undo takes back all of it.
  undo.Restore(std::move(recipeSnapshot));
  if (before.Saved()) {
    stepsAtUndo_ = std::move(steps);
    historyAtUndo_ = std::move(history);
  }
}

void Session::ApplyRecipe(const Recipe& recipe) {
  RunAsOneCommand([&] { mondoray::ApplyRecipe(*this, recipe); });
}

void Session::RemakeWithMix(const Edit& record, const GreyMixSettings& mix) {
  // Every mix entry is dropped, because the new mix stands first.
  std::vector<mondoray::Edit> kept;
  for (const mondoray::Edit& entry : history_)
    if (entry.kind != "mix") kept.push_back(entry);
  const MixCounts countsBefore = mixCounts_;
  try {
    // Everything the remake runs in this lambda, down to the last replayed entry, counts as a
    // single command for undo and for failure.
    RunAsOneCommand([&] {
    view_.Picture().Assign(colourStage_);
    view_.Deselect();
    view_.Update();
    steps_.clear();
    history_.clear();
    curveSpace_ = CurveSpace::Mixed;
    FinishConversion(processor, mix, &mixCounts_);
    view_.Update();
    // The mix stands first, as the conversion it changes; the default needs no entry.
    if (!mix.IsDefault()) history_.push_back(record);
    // Apply records each kept entry into history_ again as it replays it.
    for (const mondoray::Edit& edit : kept) Apply(edit);
    });
  } catch (...) {
    // RunAsOneCommand does not restore mixCounts_, so it is put back here.
    mixCounts_ = countsBefore;
    throw;
  }
}

void Session::GoBackTo(size_t entries) {
  // For example, with a history of 5 entries, 2 keeps the first two, and 0 leaves only the open
  // with its conversion. An entries value of 5 or more changes nothing.
  if (original_.IsEmpty() || entries >= history_.size()) return;
  // The first entries are copied out before history_ is cleared inside the command.
  const std::vector<mondoray::Edit> kept(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(entries));
  RunAsOneCommand([&] {
    // As a fresh open of the photo does it, without reading the file again.
    view_.Picture().Assign(original_);
    view_.Deselect();
    view_.Update();
    steps_.clear();
    history_.clear();
    curveSpace_ = CurveSpace::Mixed;
    // afterLoad redoes the automatic conversion, and the kept entries are then replayed through
    // Apply.
    if (afterLoad) afterLoad(processor);
    for (const mondoray::Edit& edit : kept) Apply(edit);
  });
}

}  // namespace mondoray
