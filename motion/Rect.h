#pragma once
// Sizes and rectangles in device pixels, for the fitted picture and the screens a design is shown
// on. Like every position of the motion code a rectangle is its top-left corner and its size, on
// 32-bit signed integers.

#include <cstdint>

namespace brisolet::motion {

struct Size {
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace brisolet::motion
