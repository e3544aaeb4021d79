#pragma once
// The size at which the design's video or picture is shown on a screen, by the design's Fit: the
// stored size as always, as large as the screen allows keeping the picture's own shape (black bars
// where it does not fill), filling the screen keeping the shape (what overflows cropped, centred),
// or the picture's own pixel size. A pure function of integer sizes, in the screen's device pixels,
// so a high-DPI screen gets its full resolution.
//
// The fitted rectangle is also what moves: the saver hands its width and height to the floating and
// circle motion as the object's size, and its top-left corner (relative to the screen) as the start
// position, just as it hands them the stored size and the anchor's position with Fit 0.

#include <cstdint>

#include "motion/Rect.h"

namespace brisolet::motion {

// Fit codes, as kept in the settings' Fit. Any other value counts as FitStoredSize.
inline constexpr std::int32_t FitStoredSize = 0;  // the stored size at the anchor, as it always was
inline constexpr std::int32_t FitWhole = 1;       // as large as fits, shape kept, at the anchor
inline constexpr std::int32_t FitFill = 2;        // the whole screen, shape kept, cropped, centred
inline constexpr std::int32_t FitOwnSize = 3;     // the picture's own pixel size at the anchor

struct Fitted {
  // Where the picture is drawn, in the coordinates of the screen rectangle given.
  Rect drawn;
  // The part of the picture drawn there, in the picture's own pixels: the whole picture, except
  // for FitFill, where it is the centred part of the screen's shape.
  Rect shown;

  friend bool operator==(const Fitted&, const Fitted&) = default;
};

// Fits a picture of `own` pixels (its frame or bitmap size; 0 or less when not known yet) with the
// stored size `stored` (Hsize x Vsize, or ImageWidth x ImageHeight) onto `screen` by `fit`, at
// anchor `pos`:
//   - FitStoredSize: the stored size placed by PlaceAtAnchor, as it is (nothing clamped, sizes of
//     0 or less and sizes beyond the screen included), so a design shows exactly as it always has;
//   - FitWhole: the largest size of the picture's shape within the screen, one side equal to the
//     screen's and the other rounded to the nearest pixel (at least 1), placed by PlaceAtAnchor
//     and then kept inside the screen: the 1-pixel inset of the left and top anchors is given up
//     on the side the picture fills;
//   - FitFill: the whole screen, showing the centred part of the picture that has the screen's
//     shape, its sides rounded to the nearest pixel (at least 1);
//   - FitOwnSize: the picture's own size placed by PlaceAtAnchor, nothing clamped.
// The shape is the picture's own size; when that is not known (either side 0 or less), the stored
// size's, and when that has none either, the screen's. Without an own size, FitOwnSize shows the
// stored size. A screen side below 1 counts as 1 for FitWhole and FitFill. Every product is taken
// in 64 bits, so no size a store can hold overflows. A pos that names no anchor puts the picture
// at the screen's top-left corner, where the saver's first placement leaves it.
Fitted FitPicture(Size own, Size stored, const Rect& screen, std::int32_t fit, std::int32_t pos);

}  // namespace brisolet::motion
