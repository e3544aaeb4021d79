#pragma once
// One timer tick of the stored effect, as the saver's two timers and the designer's effects timer
// run it: the floating step for EffectFlooting, the circle step for EffectCircle, and nothing for
// any other code (2, 4 and whatever a hand-edited store holds), so the object keeps its start
// position. The caller then moves its control to `pos`.

#include <cstdint>

#include "motion/CircleMotion.h"
#include "motion/Effects.h"
#include "motion/FloatMotion.h"

namespace brisolet::motion {

// The saver: an object of w x h on its cw x ch client area. Either effect's step clears
// CircleFinished first.
void SaverEffectStep(std::int32_t effect, FloatMotion& floating, ScreenCircleMotion& circle, Position& pos,
                     std::int32_t cw, std::int32_t ch, std::int32_t w, std::int32_t h);

// The designer: the 37 x 44 logo inside its cw x ch effects panel, with the working copy's circle
// settings as they stand.
void PreviewEffectStep(std::int32_t effect, FloatMotion& floating, PreviewCircleMotion& circle, Position& pos,
                       const PreviewCircleSettings& settings, std::int32_t cw, std::int32_t ch);

}  // namespace brisolet::motion
