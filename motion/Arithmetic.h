#pragma once
// The arithmetic every placement and motion rule is written in: 32-bit signed integers whose sums,
// differences and products wrap around as two's complement, division and halving that truncate
// toward zero, and floating-point values that become positions by truncation toward zero.
//
// Sizes, steps, radii and turn counts reach these rules from the settings store and from design
// files as they are, so any 32-bit value can arrive. The helpers here make every such value give a
// defined result instead of undefined behaviour: a sum that leaves the 32-bit range wraps, and a
// floating-point value beyond it saturates. For every value the designer's controls produce the
// results are the plain ones.

#include <cmath>
#include <cstdint>
#include <limits>

namespace brisolet::motion {

// a + b, a - b, a * b and -a, wrapping around modulo 2^32 as the program's integers always have.
constexpr std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrapNeg(std::int32_t a) {
  return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}

// a div 2, toward zero: Half(81) is 40 and Half(-81) is -40.
constexpr std::int32_t Half(std::int32_t a) { return a / 2; }

// A floating-point value as a position, truncated toward zero (-0.7 gives 0, 107.99999999999995
// gives 107). A value beyond the 32-bit range gives the nearest end of the range, and a value that
// is not a number gives 0; neither arises from finite radii and sizes, but the result stays defined.
inline std::int32_t TruncToInt32(double v) {
  if (std::isnan(v)) return 0;
  // Both bounds are exact doubles; every value strictly between them truncates into the range.
  if (!(v > -2147483649.0)) return std::numeric_limits<std::int32_t>::min();
  if (!(v < 2147483648.0)) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

}  // namespace brisolet::motion
