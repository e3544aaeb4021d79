#include "motion/Fit.h"

#include <algorithm>

#include "motion/Arithmetic.h"
#include "motion/Placement.h"

namespace brisolet::motion {

namespace {

// A screen side of no size counts as one pixel, so that a fitted side is never 0 or less.
std::int32_t AtLeastOne(std::int32_t side) { return side < 1 ? 1 : side; }

// a * b / divisor to the nearest pixel (halves up), within 1 and `most`. All three are positive
// 32-bit values, so the product and the rounding fit 64 bits.
std::int32_t ScaledSide(std::int64_t a, std::int64_t b, std::int64_t divisor, std::int32_t most) {
  const std::int64_t side = (a * b + divisor / 2) / divisor;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(side, 1, most));
}

// The picture placed at the anchor, in the screen's coordinates; a pos that names no anchor leaves
// it at the screen's top-left corner.
Rect AtAnchor(std::int32_t pos, const Rect& screen, Size size) {
  std::int32_t left = 0;
  std::int32_t top = 0;
  PlaceAtAnchor(pos, screen.Width, screen.Height, size.Width, size.Height, left, top);
  return {WrapAdd(screen.Left, left), WrapAdd(screen.Top, top), size.Width, size.Height};
}

}  // namespace

Fitted FitPicture(Size own, Size stored, const Rect& screen, std::int32_t fit, std::int32_t pos) {
  const bool ownKnown = own.Width > 0 && own.Height > 0;
  const bool storedHasShape = stored.Width > 0 && stored.Height > 0;
  const Size shape = ownKnown         ? own
                     : storedHasShape ? stored
                                      : Size{AtLeastOne(screen.Width), AtLeastOne(screen.Height)};
  const std::int64_t pw = shape.Width;
  const std::int64_t ph = shape.Height;
  const std::int32_t cw = AtLeastOne(screen.Width);
  const std::int32_t ch = AtLeastOne(screen.Height);
  // Which side the shape fills first: true when it is wider than the screen's.
  const bool wider = pw * ch > ph * cw;

  Fitted f;
  f.shown = {0, 0, shape.Width, shape.Height};
  switch (fit) {
    case FitWhole: {
      const Size size = wider ? Size{cw, ScaledSide(ph, cw, pw, ch)} : Size{ScaledSide(pw, ch, ph, cw), ch};
      const Rect screenOfSize{screen.Left, screen.Top, cw, ch};
      f.drawn = AtAnchor(pos, screenOfSize, size);
      // Inside the screen: the bars are on the side the picture does not fill.
      f.drawn.Left = WrapAdd(screen.Left, std::clamp(WrapSub(f.drawn.Left, screen.Left), 0, cw - size.Width));
      f.drawn.Top = WrapAdd(screen.Top, std::clamp(WrapSub(f.drawn.Top, screen.Top), 0, ch - size.Height));
      break;
    }
    case FitFill: {
      f.drawn = {screen.Left, screen.Top, cw, ch};
      if (wider) {
        const std::int32_t width = ScaledSide(ph, cw, ch, shape.Width);
        f.shown = {(shape.Width - width) / 2, 0, width, shape.Height};
      } else {
        const std::int32_t height = ScaledSide(pw, ch, cw, shape.Height);
        f.shown = {0, (shape.Height - height) / 2, shape.Width, height};
      }
      break;
    }
    case FitOwnSize:
      f.drawn = AtAnchor(pos, screen, ownKnown ? own : stored);
      break;
    default:  // FitStoredSize, and any code that names no fit
      f.drawn = AtAnchor(pos, screen, stored);
      break;
  }
  return f;
}

}  // namespace brisolet::motion
