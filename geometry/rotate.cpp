#include "geometry/rotate.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/errors.h"
#include "geometry/quarter_turn.h"
#include "geometry/rotate_general.h"

namespace mondoray {

namespace {

// The angle in thousandths of a degree, split into quarter turns and a rest of at most 45 degrees.
struct TurnPlan {
  int quarterTurns = 0;
  TurnDirection direction = TurnDirection::CounterClockwise;
  int64_t restThousandths = 0;
  bool smooth = false;
};

TurnPlan PlanTurns(double angle, RotateAntialias antialias) {
  // Scaled in extended precision: 0.29 degrees are 289 thousandths, not 290.
  const long double thousandths = std::trunc(static_cast<long double>(angle) * 1000);
  if (!std::isfinite(thousandths)) throw Error("cannot rotate by a non-finite angle");
  // fmod is exact and keeps the sign: 450 degrees act as 90, -270 stays -270.
  int64_t a = static_cast<int64_t>(std::fmod(thousandths, 360000.0L));
  TurnPlan plan;
  // Counter-clockwise quarters while more than 45 degrees remain, clockwise ones below -45.
  while (a > 45000) {
    a -= 90000;
    ++plan.quarterTurns;
  }
  while (a < -45000) {
    a += 90000;
    ++plan.quarterTurns;
    plan.direction = TurnDirection::Clockwise;
  }
  plan.restThousandths = a;
  plan.smooth = antialias != RotateAntialias::None;
  return plan;
}

// Runs the plan on source; the last step writes into dest. Intermediate turns ping-pong
// between two scratch buffers.
void RunPlan(const Bitmap& source, Bitmap& dest, const TurnPlan& plan, RgbColour background) {
  const int steps = plan.quarterTurns + (plan.restThousandths != 0 ? 1 : 0);
  Bitmap scratch[2];
  const Bitmap* current = &source;
  for (int i = 0; i < plan.quarterTurns; ++i) {
    Bitmap& next = i == steps - 1 ? dest : scratch[i % 2];
    QuarterTurn(*current, next, plan.direction);
    current = &next;
  }
  if (plan.restThousandths != 0)
    RotateGeneral(*current, dest, static_cast<long double>(plan.restThousandths) / 1000, plan.smooth, background);
}

}  // namespace

void RotateBitmap(Bitmap& bitmap, double angle, RotateAntialias antialias, RgbColour background) {
  const TurnPlan plan = PlanTurns(angle, antialias);
  if (plan.quarterTurns == 0 && plan.restThousandths == 0) return;
  Bitmap result;
  RunPlan(bitmap, result, plan, background);
  if (const Bitmap* alpha = bitmap.AlphaChannelIfAny()) {
    Bitmap& turnedAlpha = result.AlphaChannel();
    RunPlan(*alpha, turnedAlpha, plan, kBlackColour);
    turnedAlpha.SetFull(alpha->Full() && plan.restThousandths == 0);
  }
  bitmap = std::move(result);
}

void Rotate(Processor& proc, double angle, RotateAntialias antialias, RgbColour background) {
  if (angle == 0 || proc.Picture().IsEmpty()) return;
  if (proc.autoUndo) {
    char caption[64];
    std::snprintf(caption, sizeof caption, "Rotate %f", angle);
    proc.autoUndo->SaveCaptioned(proc.Picture(), caption);
  }
  if (background == -1) background = proc.BackgroundColor();
  RotateBitmap(proc.Picture(), angle, antialias, background);
  proc.Update();
  proc.FinishWork();
}

}  // namespace mondoray
