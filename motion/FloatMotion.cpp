/*
 * Moves an object by a signed step per axis and turns it by negating that step, so the signs of dx
 * and dy alone carry the direction between ticks.
 */
#include "motion/FloatMotion.h"

#include "motion/Arithmetic.h"
#include "motion/CircleMotion.h"

namespace brisolet::motion {

void FloatStart(FloatMotion& m, Position& pos, Position start, std::int32_t hstepF, std::int32_t vstepF) {
  pos = start;
  m.dx = hstepF;
  m.dy = vstepF;
}

// A step of 0 drops the direction: after -2, then 0, a new 5 moves right.
void SetFloatStepX(FloatMotion& m, std::int32_t hstepF) { m.dx = m.dx < 0 ? WrapNeg(hstepF) : hstepF; }

void SetFloatStepY(FloatMotion& m, std::int32_t vstepF) { m.dy = m.dy < 0 ? WrapNeg(vstepF) : vstepF; }

void SetFloatSteps(FloatMotion& m, std::int32_t hstepF, std::int32_t vstepF) {
  SetFloatStepX(m, hstepF);
  SetFloatStepY(m, vstepF);
}

void FloatStep(FloatMotion& m, Position& pos, std::int32_t cw, std::int32_t ch, std::int32_t w,
               std::int32_t h) {
  pos.x = WrapAdd(pos.x, m.dx);
  pos.y = WrapAdd(pos.y, m.dy);
  if (pos.x < 0) m.dx = WrapNeg(m.dx);
  // With cw 214, w 37 and dx 5, x goes from 175 to 180, beyond 177; dx becomes -5 and the next
  // tick returns to 175.
  if (pos.x > WrapSub(cw, w)) m.dx = WrapNeg(m.dx);
  if (pos.y < 0) m.dy = WrapNeg(m.dy);
  if (pos.y > WrapSub(ch, h)) m.dy = WrapNeg(m.dy);
}

void SaverFloatStep(FloatMotion& m, ScreenCircleMotion& circle, Position& pos, std::int32_t cw,
                    std::int32_t ch, std::int32_t w, std::int32_t h) {
  circle.CircleFinished = false;
  FloatStep(m, pos, cw, ch, w, h);
}

}  // namespace brisolet::motion
