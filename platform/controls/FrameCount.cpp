/*
 * Keeps one process-wide frame total; relaxed atomics suffice because no other data is
 * synchronised through it.
 */
#include "platform/controls/FrameCount.h"

#include <atomic>

namespace brisolet::platform {

namespace {
std::atomic<std::uint64_t> g_frames{0};
}  // namespace

void CountFrame() { g_frames.fetch_add(1, std::memory_order_relaxed); }

std::uint64_t FramesCounted() { return g_frames.load(std::memory_order_relaxed); }

}  // namespace brisolet::platform
