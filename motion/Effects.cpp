/*
 * Maps effect codes to captions; the returned views point at string literals, which live for the
 * whole run.
 */
#include "motion/Effects.h"

namespace brisolet::motion {

std::optional<std::string_view> EffectCaption(std::int32_t effect) {
  switch (effect) {
    case EffectNone:
      return "No Effect";
    case EffectFlooting:
      return "Flooting Logo";
    case EffectBouncing:
      return "Bouncing Logo";
    case EffectCircle:
      return "Circle Logo";
    case EffectLissajous:
      return "Lissajous Logo";
    // 7 or -1 ends here.
    default:
      return std::nullopt;
  }
}

}  // namespace brisolet::motion
