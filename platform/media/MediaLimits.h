#pragma once
// The bounds the player and its back end share, in plain C++: the decoder (backend/VideoDecoder.h,
// built without Qt, also into the fuzz target) and the player's messages read the same number.

namespace brisolet::platform {

// The largest frame width and height the player shows: a file that claims more fails Open.
inline constexpr int kMediaLargestSide = 8192;

}  // namespace brisolet::platform
