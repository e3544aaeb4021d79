#pragma once
// The system's side of ForeignWindowWatcher (X11.h): X11.cpp on X11, ForeignWindowWin32.cpp on
// Windows. The watcher's own rules (the first size, polling, telling a change once, Gone once) are
// in ForeignWindow.cpp, the same on both.

#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace brisolet::platform {

class ForeignWindowSource {
 public:
  virtual ~ForeignWindowSource() = default;
  // The window's client size now; nothing when it does not exist (any more).
  virtual std::optional<QSize> Size() = 0;
  // From now on tells the changes the system reports, from `context`'s event loop: `resized` with
  // a new size, `gone` once the window is destroyed. A system that tells nothing does nothing here.
  virtual void Listen(QObject* context, std::function<void(QSize)> resized, std::function<void()> gone) = 0;
  // Tells nothing more.
  virtual void Stop() = 0;
};

std::unique_ptr<ForeignWindowSource> MakeForeignWindowSource(std::uint32_t window);

}  // namespace brisolet::platform
