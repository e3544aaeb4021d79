#pragma once
// The effect codes and the one position that every motion moves. In both the saver and the designer
// the floating and the circle motion write the same x and y, the top-left corner of the object in its
// container; each step function takes that Position by reference, and after a step the caller moves
// its control to it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace brisolet::motion {

// Effect codes, as kept in the settings' Effect. 2 and 4 have radio buttons that are never enabled;
// they, and any other value, perform no step: the object keeps its start position.
inline constexpr std::int32_t EffectNone = 0;
inline constexpr std::int32_t EffectFlooting = 1;
inline constexpr std::int32_t EffectBouncing = 2;
inline constexpr std::int32_t EffectCircle = 3;
inline constexpr std::int32_t EffectLissajous = 4;

// The caption of the designer's radio button for an effect code ("No Effect", "Flooting Logo",
// "Bouncing Logo", "Circle Logo", "Lissajous Logo"); none for any other value.
std::optional<std::string_view> EffectCaption(std::int32_t effect);

// The top-left corner of the moving object, in container pixels; shared by the floating and the
// circle motion of one window.
struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;

  friend bool operator==(const Position&, const Position&) = default;
};

}  // namespace brisolet::motion
