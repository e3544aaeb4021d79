#pragma once
// The circle effect: the object orbits its container's centre on a circle or an ellipse and, with
// the spiral on, shrinks its orbit turn by turn into the centre. Two variants share the rule and
// differ in precision and timing:
//   - the designer's preview: integer radii, one degree per tick, the radius shrinks by whole
//     pixels on a countdown, and the logo of 37 x 44 is what moves;
//   - the saver's screen variant: single-precision radii, one degree every two ticks, the radius
//     shrinks a little on every tick, and the tick on which a spiral completes is signalled.
//
// Angles are count degrees in radians, worked out with pi as the literal 3.1415927 and rounded to
// single precision before cos and sin are taken of them; positions are truncated toward zero. Each
// step draws with the radii as they stood when the step began, so a shrink or a reset shows from
// the next step on.
//
// Settings that only a hand-edited store or design file can bring are given a sound meaning here:
//   - a turn count below 1 counts as one turn, in both variants (the spiral still reaches the
//     centre; the saver's spiral would otherwise divide by zero or never finish);
//   - a preview radius below 1 does not shrink: its countdown is -1, as with the spiral off;
//   - integers wrap around as 32-bit two's complement and positions beyond the 32-bit range
//     saturate (motion/Arithmetic.h).

#include <cstdint>

#include "motion/Effects.h"

namespace brisolet::motion {

// pi as the program has always written it, a little larger than the true one.
inline constexpr double kPi = 3.1415927;

// The designer's preview panel, which also stands for the screen when the saver scales the radii.
inline constexpr std::int32_t kPreviewWidth = 214;
inline constexpr std::int32_t kPreviewHeight = 160;

// The designer's moving logo.
inline constexpr std::int32_t kLogoWidth = 37;
inline constexpr std::int32_t kLogoHeight = 44;

// count degrees in radians, rounded to single precision: (2 * count) * 3.1415927 / 360.
float CircleAngle(std::int32_t count);

// The number of turns a spiral takes: CircleCenterNo, where a value below 1 counts as 1.
std::int32_t SpiralTurns(std::int32_t circleCenterNo);

// ---- Preview variant (designer) ----

// The designer's circle state. x and y are the shared Position. At program start the count and
// radii are 0 and both countdowns are -1.
struct PreviewCircleMotion {
  std::int32_t count = 0;  // ticks into the current cycle
  std::int32_t curX = 0;   // current radii in pixels; may become zero or negative
  std::int32_t curY = 0;
  std::int32_t cdX = -1;  // ticks left until the radius shrinks by one pixel; -1 while not spiralling
  std::int32_t cdY = -1;

  friend bool operator==(const PreviewCircleMotion&, const PreviewCircleMotion&) = default;
};

// What the preview reads on every step. In the designer these are the working copy's DiaMeter,
// DiaMeter1, CircleCenterNo and CircleCenterEnabled themselves, so a step always sees the current
// values.
struct PreviewCircleSettings {
  std::int32_t diaMeter = 0;   // horizontal radius, preview pixels
  std::int32_t diaMeter1 = 0;  // vertical radius
  std::int32_t turns = 0;      // CircleCenterNo
  bool spiral = false;         // CircleCenterEnabled
};

// The ticks between two shrinks of a preview radius: turns * 360 div radius, with turns below 1
// counting as 1. A radius below 1 gives -1: that axis does not shrink. A countdown of 0 (a radius
// larger than turns * 360) passes to -1 on the next tick and that radius stops shrinking.
std::int32_t PreviewCountdown(std::int32_t turns, std::int32_t radius);

// The circle effect is chosen: count 0, radii at full size; the countdowns keep their values.
void CircleStart(PreviewCircleMotion& m, std::int32_t diaMeter, std::int32_t diaMeter1);

// The spiral is switched on or restarted: both countdowns reloaded, count 0, radii at full size
// (the vertical one is diaMeter unless the ellipse option is ticked), and `spiral` set to true.
// The designer passes its working copy's CircleCenterEnabled as `spiral`.
void ArmSpiral(PreviewCircleMotion& m, bool& spiral, std::int32_t turns, std::int32_t diaMeter,
               std::int32_t diaMeter1, bool ellipse);

// The spiral is switched off: countdowns -1, radii at full size as in ArmSpiral, `spiral` set to
// false; the count runs on.
void DisarmSpiral(PreviewCircleMotion& m, bool& spiral, std::int32_t diaMeter, std::int32_t diaMeter1,
                  bool ellipse);

// One tick of the logo inside a cw x ch panel. A cycle is 361 ticks (count runs 1 to 360, then 0),
// 361 * turns with the spiral on; the countdowns carry on across cycles.
void PreviewCircleStep(PreviewCircleMotion& m, Position& pos, const PreviewCircleSettings& s, std::int32_t cw,
                       std::int32_t ch);

// ---- Screen variant (saver) ----

// The saver's circle state. x and y are the shared Position, which the floating motion moves too.
struct ScreenCircleMotion {
  std::int32_t count = 0;  // ticks into the current cycle
  std::int32_t DX = 0;     // radii scaled to the screen, fixed after set-up
  std::int32_t DY = 0;
  float rx = 0.0F;  // current radii, single precision
  float ry = 0.0F;
  std::int32_t N = 0;           // CircleCenterNo as read
  bool spiral = false;          // CircleCenterEnabled
  bool CircleFinished = false;  // set only on the tick on which a spiral completes

  friend bool operator==(const ScreenCircleMotion&, const ScreenCircleMotion&) = default;
};

// Scales the preview radii to a cw x ch client area by whole factors of the 214 x 160 preview, per
// axis (dividing first): DX = (cw div 214) * diaMeter, DY = (ch div 160) * diaMeter1. The current
// radii start there. The saver keeps DX and DY in place of its DiaMeter and DiaMeter1.
void ScreenCircleSetup(ScreenCircleMotion& m, std::int32_t cw, std::int32_t ch, std::int32_t diaMeter,
                       std::int32_t diaMeter1, std::int32_t turns, bool spiral);

// One tick of an object of w x h on a cw x ch client area. A cycle is 721 ticks (count runs 1 to
// 720, then 0). With the spiral on it is 721 * turns ticks and the radii lose DX / (721 * turns)
// and DY / (721 * turns) per tick; the tick that completes it sets CircleFinished, puts the radii
// back to DX and DY and leaves the position where it was.
void ScreenCircleStep(ScreenCircleMotion& m, Position& pos, std::int32_t cw, std::int32_t ch, std::int32_t w,
                      std::int32_t h);

}  // namespace brisolet::motion
