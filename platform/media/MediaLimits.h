#pragma once
// The bounds the player and its back end share, in plain C++: the decoder (backend/VideoDecoder.h,
// built without Qt, also into the fuzz target) and the player's messages read the same number.

namespace brisolet::platform {

// The largest frame width and height the player shows: a file that claims more fails Open.
inline constexpr int kMediaLargestSide = 8192;

// What the decoded frames of one video may take at once: the frames decoded ahead, the one the
// decoder holds back until the next one tells its end, the one shown and the pass's first, kept
// for the replay. A file whose frames cannot fit, even decoded at the smallest size its codec
// allows, fails Open.
inline constexpr long long kMediaFrameBudgetBytes = 256LL << 20;

}  // namespace brisolet::platform
