/*
 * Turns an anchor code into a label or into the top left corner of an object, using integers
 * alone. ComputePreviewRect first shrinks the video by one divisor per axis and then hands the
 * shrunken size to PlaceAtAnchor, so that object and container are both measured in panel pixels.
 * A code that names no anchor yields no label and leaves the caller's coordinates untouched.
 */
#include "motion/Placement.h"

#include <algorithm>

#include "motion/Arithmetic.h"

namespace brisolet::motion {

std::optional<std::string_view> PosCaption(std::int32_t pos) {
  switch (pos) {
    case PosTopLeft:
      return "TopLeft";
    case PosBotLeft:
      return "BotLeft";
    case PosCenter:
      return "Center";
    case PosTopRight:
      return "TopRight";
    case PosBotRight:
      return "BotRight";
    default:
      return std::nullopt;
  }
}

std::optional<std::string_view> PosFileLabel(std::int32_t pos) {
  switch (pos) {
    case PosTopLeft:
      return "LeftTop";
    case PosBotLeft:
      return "LeftBott";
    case PosCenter:
      return "Center";
    case PosTopRight:
      return "RightTop";
    case PosBotRight:
      return "RightBott";
    default:
      return std::nullopt;
  }
}

void PlaceAtAnchor(std::int32_t pos, std::int32_t cw, std::int32_t ch, std::int32_t w, std::int32_t h,
                   std::int32_t& left, std::int32_t& top) {
  switch (pos) {
    case PosTopLeft:
      left = 1;
      top = 1;
      break;
    case PosBotLeft:
      left = 1;
      top = WrapSub(ch, h);
      break;
    case PosCenter:
      // Halving container and object separately: 1024 and 101 give 512 - 50 = 462, not 461.
      left = WrapSub(Half(cw), Half(w));
      top = WrapSub(Half(ch), Half(h));
      break;
    case PosTopRight:
      left = WrapSub(cw, w);
      top = 1;
      break;
    case PosBotRight:
      left = WrapSub(cw, w);
      top = WrapSub(ch, h);
      break;
    default:
      break;
  }
}

std::int32_t PreviewScaleDivisor(std::int32_t reference, std::int32_t panel) {
  if (panel < 1) return 1;
  // Truncation can give 0, as 1024 / 2000 does; max lifts that to 1, so ComputePreviewRect can
  // divide by the result.
  return std::max<std::int32_t>(1, reference / panel);
}

void ComputePreviewRect(PreviewRect& rect, std::int32_t pw, std::int32_t ph, std::int32_t hsize,
                        std::int32_t vsize, std::int32_t pos) {
  // The 214 x 160 panel gives 4 and 4 (768 / 160 = 4.8 truncates), so the preview is relatively
  // taller than the real screen.
  const std::int32_t sx = PreviewScaleDivisor(kReferenceWidth, pw);
  const std::int32_t sy = PreviewScaleDivisor(kReferenceHeight, ph);
  // The size comes before the place, because PlaceAtAnchor takes the new Width and Height. With
  // divisors of 4, a 640 x 480 video becomes 160 x 120.
  rect.Width = hsize / sx;
  rect.Height = vsize / sy;
  PlaceAtAnchor(pos, pw, ph, rect.Width, rect.Height, rect.Left, rect.Top);
}

}  // namespace brisolet::motion
