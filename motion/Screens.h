#pragma once
// The screens a design is shown on, by the design's Screens: the primary monitor alone (the others
// black), every monitor with a design of its own (each monitor's rectangle is its screen, for the
// anchors, the fit and the motion), or one design across all (the rectangle that bounds them is the
// screen, and what falls between monitors is not seen).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "motion/Rect.h"

namespace brisolet::motion {

// Screens codes, as kept in the settings' Screens. Any other value counts as ScreensPrimary.
inline constexpr std::int32_t ScreensPrimary = 0;
inline constexpr std::int32_t ScreensEach = 1;
inline constexpr std::int32_t ScreensAcross = 2;

// The screens the design is placed on, from the monitors' rectangles as the system reports them
// (device pixels, in one coordinate space) and the index of the primary among them (an index
// beyond the list counts as the first monitor):
//   - ScreensPrimary: the primary's rectangle alone, as it is;
//   - ScreensEach: every monitor's rectangle, in the list's order;
//   - ScreensAcross: the one rectangle that bounds them all.
// A monitor of no size (a side below 1) shows no design and bounds nothing; when every monitor is
// of no size, ScreensEach and ScreensAcross give the primary's as ScreensPrimary does. No monitors
// give no screens. The bounds are worked out in 64 bits and kept within the 32-bit range.
std::vector<Rect> DesignScreens(std::span<const Rect> monitors, std::size_t primary, std::int32_t screens);

// The part two rectangles have in common: what a monitor shows of a picture drawn across the
// screens, so that its output converts only that. None when they do not overlap.
std::optional<Rect> Intersection(const Rect& a, const Rect& b);

}  // namespace brisolet::motion
