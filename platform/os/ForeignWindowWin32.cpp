// X11.h on Windows: another program's window is a window handle, asked about through user32
// (Win32Host.h). Windows tells a program nothing when another program's window changes or goes, so
// the watcher only asks (ForeignWindow.cpp), four times a second.

#include "platform/os/ForeignWindowSource.h"
#include "platform/os/Win32Host.h"
#include "platform/os/X11.h"

namespace brisolet::platform {

namespace {

std::optional<QSize> ClientSize(std::uint32_t window) {
  const std::optional<win32::WindowSize> size = win32::ClientSize(window);
  if (!size) return std::nullopt;
  return QSize(size->width, size->height);
}

}  // namespace

std::optional<QSize> XWindowSize(std::uint32_t window) { return ClientSize(window); }

std::optional<std::uint32_t> XActiveWindow() {
  const std::uint32_t window = win32::ForegroundWindow();
  if (window == 0) return std::nullopt;
  return window;
}

namespace {

class Win32WindowSource : public ForeignWindowSource {
 public:
  explicit Win32WindowSource(std::uint32_t window) : window_(window) {}
  std::optional<QSize> Size() override { return ClientSize(window_); }
  void Listen(QObject*, std::function<void(QSize)>, std::function<void()>) override {}
  void Stop() override {}

 private:
  std::uint32_t window_;
};

}  // namespace

std::unique_ptr<ForeignWindowSource> MakeForeignWindowSource(std::uint32_t window) {
  return std::make_unique<Win32WindowSource>(window);
}

}  // namespace brisolet::platform
