#pragma once

#include <functional>

class QWidget;

namespace brisolet::platform {

// The saver on Windows: while `saver` is shown, Windows is told that a screen saver runs, and a close
// of the saver's window by anyone (another program, End task) calls `onClosed`, so that no hidden
// saver stays behind. Nothing elsewhere.
void FollowSaverOnWindows(QWidget* saver, std::function<void()> onClosed);

}  // namespace brisolet::platform
