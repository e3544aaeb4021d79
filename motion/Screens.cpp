/*
 * Turns the monitors' rectangles into a list of screens, and finds the overlap of two rectangles.
 * Both functions work on edges, with right and bottom exclusive, and convert back to corner and
 * size at the end. They keep no state and share only the edge helpers.
 */
#include "motion/Screens.h"

#include <algorithm>
#include <limits>

namespace brisolet::motion {

namespace {

bool HasSize(const Rect& r) { return r.Width > 0 && r.Height > 0; }

// Widened before the addition: Left 2147483000 with Width 1920 gives 2147484920, more than 32 bits
// hold.
std::int64_t Right(const Rect& r) { return std::int64_t{r.Left} + r.Width; }
std::int64_t Bottom(const Rect& r) { return std::int64_t{r.Top} + r.Height; }

constexpr std::int64_t kMaxSide = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::vector<Rect> DesignScreens(std::span<const Rect> monitors, std::size_t primary, std::int32_t screens) {
  if (monitors.empty()) return {};
  const Rect& first = monitors[primary < monitors.size() ? primary : 0];
  std::vector<Rect> out;
  switch (screens) {
    case ScreensEach:
      for (const Rect& m : monitors) {
        if (HasSize(m)) out.push_back(m);
      }
      break;
    case ScreensAcross: {
      // The bounds start inside out, so the first sized monitor sets all four; if none has a size,
      // right stays below left and no subtraction is made. Lefts 0 and -1280 with widths 1920 and
      // 1280 give -1280 to 1920, width 3200.
      std::int64_t left = std::numeric_limits<std::int64_t>::max();
      std::int64_t top = left;
      std::int64_t right = std::numeric_limits<std::int64_t>::min();
      std::int64_t bottom = right;
      for (const Rect& m : monitors) {
        if (!HasSize(m)) continue;
        left = std::min<std::int64_t>(left, m.Left);
        top = std::min<std::int64_t>(top, m.Top);
        right = std::max(right, Right(m));
        bottom = std::max(bottom, Bottom(m));
      }
      if (right > left) {
        // Monitors at both ends of the coordinate range bound more than 32 bits hold: the bounds
        // keep their top-left corner and the largest size there is.
        out.push_back({static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::int32_t>(std::min(right - left, kMaxSide)),
                       static_cast<std::int32_t>(std::min(bottom - top, kMaxSide))});
      }
      break;
    }
    default:  // ScreensPrimary, and any code that names no choice
      break;
  }
  // The primary goes in without a size check, so a non-empty list always yields a screen.
  if (out.empty()) out.push_back(first);
  return out;
}

std::optional<Rect> Intersection(const Rect& a, const Rect& b) {
  const std::int64_t left = std::max(a.Left, b.Left);
  const std::int64_t top = std::max(a.Top, b.Top);
  const std::int64_t right = std::min(Right(a), Right(b));
  const std::int64_t bottom = std::min(Bottom(a), Bottom(b));
  // Rectangles that merely touch have right == left and give none. Past this test the overlap lies
  // within both inputs, so the casts lose nothing.
  if (right <= left || bottom <= top) return std::nullopt;
  return Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
              static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

}  // namespace brisolet::motion
