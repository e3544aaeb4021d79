#pragma once
// The floating effect: the object drifts diagonally and reverses its horizontal or vertical
// direction when it passes an edge of its container. The same rule drives the designer's logo in
// its 214 x 160 panel and the saver's video or image over the whole screen.

#include <cstdint>

#include "motion/Effects.h"

namespace brisolet::motion {

struct ScreenCircleMotion;

// Pixels per tick; the sign is the direction. The designer starts with 1 and 1.
struct FloatMotion {
  std::int32_t dx = 1;
  std::int32_t dy = 1;

  friend bool operator==(const FloatMotion&, const FloatMotion&) = default;
};

// Starts floating from `start` with the stored steps as they are: the designer starts at (0, 0),
// the saver at the anchor PlaceAtAnchor gave.
void FloatStart(FloatMotion& m, Position& pos, Position start, std::int32_t hstepF, std::int32_t vstepF);

// A new step size from the designer's step bars replaces the magnitude and keeps the direction:
// dx becomes -hstepF while dx is negative, else hstepF (0 counts as positive); the Y form likewise
// with dy. SetFloatSteps does both axes.
void SetFloatStepX(FloatMotion& m, std::int32_t hstepF);
void SetFloatStepY(FloatMotion& m, std::int32_t vstepF);
void SetFloatSteps(FloatMotion& m, std::int32_t hstepF, std::int32_t vstepF);

// One tick inside a cw x ch container for an object of w x h. The step is taken in full and only
// then is the direction turned, with strict tests (x = 0 and x = cw - w do not turn), so the object
// can stand up to one step beyond an edge before it comes back. An object wider than its container
// that lies between cw - w and 0 meets both tests and keeps its direction.
void FloatStep(FloatMotion& m, Position& pos, std::int32_t cw, std::int32_t ch, std::int32_t w,
               std::int32_t h);

// The saver's tick of the floating effect: every step of either effect clears the circle's
// finished flag, which the saver's image drawing consults, and then FloatStep moves the object.
void SaverFloatStep(FloatMotion& m, ScreenCircleMotion& circle, Position& pos, std::int32_t cw,
                    std::int32_t ch, std::int32_t w, std::int32_t h);

}  // namespace brisolet::motion
