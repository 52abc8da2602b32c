#pragma once
// What the session needs to run and record edits beyond their text: the canonical spelling of
// numbers, the curve spaces' names, and the tone curves, the grey mix, the toning and the grain
// as an edit's arguments.

#include <optional>
#include <string>
#include <string_view>

#include "curves/tone_curves.h"
#include "shell/edit.h"
#include "tonal/film_grain.h"
#include "tonal/grey_mix.h"
#include "tonal/toning.h"

namespace mondoray {

// The shortest text that reads back as the same double ("0.35", "85", "1e-05").
std::string NumberText(double value);

std::string_view CurveSpaceName(CurveSpace space);
// By name or 1.0 spelling ("Lum"), case-insensitive.
std::optional<CurveSpace> CurveSpaceFromName(std::string_view name);

// The curve edit of curves: the master curve's points, and before them its space, the linear
// share and the mix where they differ from a new ToneCurves' (the space always), after them the
// colour channels that are not the identity.
Edit CurveEditOf(const ToneCurves& curves);
// Sets curves from a curve edit (as ParseEdit gives it); space is used where the edit names none.
void ToneCurvesFromEdit(const Edit& edit, CurveSpace space, ToneCurves& curves);

// The mix edit of a grey mix: the base (film=NAME, base=panchromatic or weights=R:G:B; none for
// luminance), filter=NAME unless none, then each colour slider off 0, in the sliders' order.
Edit MixEditOf(const GreyMixSettings& mix);
// The grey mix of a mix edit (as ParseEdit gives it).
GreyMixSettings GreyMixOf(const Edit& edit);

// The tone edit of a toning: preset=NAME where it started from one, then shadows=H:S,
// highlights=H:S and balance=N where they differ from the preset's (or from no toning's), and
// strength=N.
Edit ToneEditOf(const ToneSettings& tone);
// The toning of a tone edit (as ParseEdit gives it).
ToneSettings ToneOf(const Edit& edit);

// The grain edit of a grain: size=N,strength=N,bias=N, and seed=N unless it is 0.
Edit GrainEditOf(const FilmGrainSettings& grain);
// The grain of a grain edit (as ParseEdit gives it).
FilmGrainSettings GrainOf(const Edit& edit);

}  // namespace mondoray
