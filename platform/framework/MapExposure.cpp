#include "platform/framework/MapExposure.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QRect>
#include <QWidget>
#include <QWindow>
#include <cstring>

#ifndef Q_OS_WIN
#include <xcb/xcb.h>
#endif

namespace brisolet::platform {

namespace {

// The X protocol's event codes and layouts (core protocol), read from the event's raw bytes as the
// toolkit hands them over; the decision is plain C++ that builds, and is tested, on every system.
constexpr std::uint8_t kExpose = 12;
constexpr std::uint8_t kUnmapNotify = 18;
constexpr std::uint8_t kMapNotify = 19;

std::uint16_t U16(const unsigned char* p, int at) {
  std::uint16_t v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
std::uint32_t U32(const unsigned char* p, int at) {
  std::uint32_t v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

// The size the toolkit has drawn our window `id` at, or an empty rectangle for a window not ours.
QRect DrawnArea(std::uint32_t id) {
  for (QWindow* window : QGuiApplication::allWindows())
    if (window->handle() != nullptr && window->winId() == id) return {QPoint(), window->size()};
  return {};
}

}  // namespace

void BlackFromTheMap(QWidget* window) {
#ifdef Q_OS_WIN
  (void)window;
#else
  if (QGuiApplication::platformName() != QStringLiteral("xcb") || window == nullptr) return;
  if (window->palette().color(QPalette::Window) != QColor(Qt::black)) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  xcb_connection_t* c = x11->connection();
  // The window as it is to be shown, made now: its geometry and flags are set.
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (screen == nullptr) return;
  const std::uint32_t black = screen->black_pixel;
  xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXEL, &black);
#endif
}

void PaintWithFirstExposure(QWidget* window) {
  // The toolkit's show asks for a repaint of the whole window by an event it posts. Handled now,
  // before the window is on the screen, the repaint waits for the first exposure and is drawn with
  // it; left in the queue behind that exposure (the start does more before the event loop runs),
  // it would draw and put the whole window a second time.
  QCoreApplication::sendPostedEvents(window, QEvent::UpdateLater);
}

MapExposureFilter::MapExposureFilter() {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  installed_ = true;
}

MapExposureFilter::~MapExposureFilter() {
  if (installed_ && QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool MapExposureFilter::Drops(const void* event) {
  const auto* bytes = static_cast<const unsigned char*>(event);
  const std::uint16_t sequence = U16(bytes, 2);
  switch (bytes[0] & 0x7f) {
    case kMapNotify:
      // event window (4), window (8): the notification on the window itself.
      if (U32(bytes, 4) == U32(bytes, 8)) mapped_[U32(bytes, 8)] = sequence;
      return false;
    case kUnmapNotify:
      if (U32(bytes, 4) == U32(bytes, 8)) mapped_.erase(U32(bytes, 8));
      return false;
    case kExpose: {
      // window (4), x, y, width, height (8..15).
      const std::uint32_t window = U32(bytes, 4);
      const auto it = mapped_.find(window);
      if (it == mapped_.end()) return false;
      // Only the map's own exposures: the window's next one (another sequence) or the map's last
      // (count 0, at 16) ends them, so that a later exposure whose 16-bit sequence comes round to the
      // map's again is not taken for one of them.
      if (it->second != sequence) {
        mapped_.erase(it);
        return false;
      }
      if (U16(bytes, 16) == 0) mapped_.erase(it);
      const QRect exposed(U16(bytes, 8), U16(bytes, 10), U16(bytes, 12), U16(bytes, 14));
      return DrawnArea(window).contains(exposed);
    }
    default:
      return false;
  }
}

bool MapExposureFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != QByteArrayLiteral("xcb_generic_event_t") || message == nullptr) return false;
  return Drops(message);
}

}  // namespace brisolet::platform
