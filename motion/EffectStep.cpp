/*
 * Runs one motion step per tick, chosen by effect code; both motions write the same `pos`, so a
 * changed code continues from where the object stands.
 */
#include "motion/EffectStep.h"

namespace brisolet::motion {

void SaverEffectStep(std::int32_t effect, FloatMotion& floating, ScreenCircleMotion& circle, Position& pos,
                     std::int32_t cw, std::int32_t ch, std::int32_t w, std::int32_t h) {
  if (effect == EffectFlooting) {
    SaverFloatStep(floating, circle, pos, cw, ch, w, h);
  } else if (effect == EffectCircle) {
    ScreenCircleStep(circle, pos, cw, ch, w, h);
  }
}

void PreviewEffectStep(std::int32_t effect, FloatMotion& floating, PreviewCircleMotion& circle, Position& pos,
                       const PreviewCircleSettings& settings, std::int32_t cw, std::int32_t ch) {
  if (effect == EffectFlooting) {
    // The preview step takes no object size, so the logo's constants set the turning edges: x
    // beyond 214 - 37 = 177.
    FloatStep(floating, pos, cw, ch, kLogoWidth, kLogoHeight);
  } else if (effect == EffectCircle) {
    PreviewCircleStep(circle, pos, settings, cw, ch);
  }
}

}  // namespace brisolet::motion
