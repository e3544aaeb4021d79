#pragma once
// What the framework needs to know about other programs' X windows, through a connection of our own
// to the X server (libxcb), apart from Qt's. Everything here fails softly when there is no X server
// (Qt's offscreen platform): no window exists, none is active.
// On Windows the same interface is given by ForeignWindowWin32.cpp: a window is a window handle and
// the active window is the foreground window.

#include <QObject>
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>

class QTimer;
struct xcb_connection_t;

namespace brisolet::platform {

class ForeignWindowSource;

#ifndef Q_OS_WIN
// A connection of our own to the X server at $DISPLAY, and the root window of its screen when
// `root` is given; null when there is none. The caller disconnects it.
xcb_connection_t* XConnect(std::uint32_t* root = nullptr);
#endif

#ifndef Q_OS_WIN
// Gives Qt's X window `window` a black background, set through Qt's own connection so that it comes
// before Qt maps the window: the X server itself then fills what of the window is exposed with
// black, before anything is drawn there. False off Qt's xcb platform.
bool XBlackBackground(std::uint32_t window);
#endif

// The size of an X window's client area; nothing when the window does not exist.
std::optional<QSize> XWindowSize(std::uint32_t window);

// The window that the window manager calls active (_NET_ACTIVE_WINDOW of the root); nothing when
// there is none, or no window manager tells.
std::optional<std::uint32_t> XActiveWindow();

// Watches another program's window: Resized when its size changes, Gone once it is destroyed. Where
// the system tells of changes (X11: the window's structure events) they are followed as they come;
// in case one is missed, and on Windows, which tells nothing, the window's size is also asked four
// times a second, so that Gone comes within a second of the destruction.
class ForeignWindowWatcher : public QObject {
  Q_OBJECT

 public:
  explicit ForeignWindowWatcher(std::uint32_t window, QObject* parent = nullptr);
  ~ForeignWindowWatcher() override;

  // False when the window did not exist (or there is no X server) when the watch began.
  bool Exists() const { return exists_; }
  QSize Size() const { return size_; }

 signals:
  void Resized(QSize size);
  void Gone();

 private:
  void Poll();
  void SetSize(QSize size);
  void Lose();

  std::unique_ptr<ForeignWindowSource> source_;
  QTimer* poll_ = nullptr;
  bool exists_ = false;
  QSize size_;
};

}  // namespace brisolet::platform
