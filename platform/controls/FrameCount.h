#pragma once
// How many frames the program has drawn: each tick of the image saver's picture and each video
// frame shown counts one. The saver's frames-a-second figure (--fps) reads it.

#include <cstdint>

namespace brisolet::platform {

void CountFrame();
std::uint64_t FramesCounted();

}  // namespace brisolet::platform
