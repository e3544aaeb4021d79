#pragma once
// Waiting for the GUI thread's own work instead of for a time.

#include <chrono>

namespace brisolet::test_support {

// Handles events until everything queued on the GUI thread before the call (posted events, queued
// calls, zero-time timers) has run, so that a test can check that something did not happen: had it
// been queued, it has run by now. False when that took longer than `bound` (a hung loop).
bool RunQueued(std::chrono::milliseconds bound = std::chrono::seconds(10));

}  // namespace brisolet::test_support
