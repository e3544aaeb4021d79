// X11.h on Windows: another program's window is a window handle, asked about through user32
// (Win32Host.h). Windows tells a program nothing when another program's window changes or goes, so
// the watcher only asks, four times a second; Gone comes within a second of the destruction.

#include <QTimer>

#include "platform/Win32Host.h"
#include "platform/X11.h"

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

ForeignWindowWatcher::ForeignWindowWatcher(std::uint32_t window, QObject* parent)
    : QObject(parent), window_(window) {
  const std::optional<QSize> size = ClientSize(window_);
  if (!size) return;
  exists_ = true;
  size_ = *size;
  poll_ = new QTimer(this);
  connect(poll_, &QTimer::timeout, this, &ForeignWindowWatcher::Poll);
  poll_->start(250);
}

ForeignWindowWatcher::~ForeignWindowWatcher() = default;

void ForeignWindowWatcher::Poll() {
  if (!exists_) return;
  const std::optional<QSize> size = ClientSize(window_);
  if (!size) {
    Lose();
    return;
  }
  SetSize(*size);
}

void ForeignWindowWatcher::SetSize(QSize size) {
  if (size == size_) return;
  size_ = size;
  emit Resized(size);
}

void ForeignWindowWatcher::Lose() {
  if (!exists_) return;
  exists_ = false;
  if (poll_ != nullptr) poll_->stop();
  emit Gone();
}

}  // namespace brisolet::platform
