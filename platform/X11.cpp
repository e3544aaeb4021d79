/*
 * Asks the X server over xcb about windows that other programs may own: their size, which one is
 * active, and, through ForeignWindowWatcher, when one is resized or destroyed. The one-shot
 * queries open a connection and close it before returning, while a watcher keeps its own until it
 * is destroyed. The watcher learns of changes both from X events and from a timed query; both end
 * in SetSize or Lose, which drop repeats, so a change seen twice is signalled once.
 */
#include "platform/X11.h"

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace brisolet::platform {

namespace {

struct ConnectionCloser {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

}  // namespace

// The caller owns the returned connection and must disconnect it. `root`, when given, is written
// only on success, and gets XCB_NONE if the server has no screen of the requested number.
xcb_connection_t* XConnect(std::uint32_t* root) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return nullptr;
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(display, &screenNumber);
  // xcb_connect returns an object even when it fails, so the error has to be asked for and the
  // object still released.
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return nullptr;
  }
  if (root != nullptr) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // A display of ":0.1" gives screen number 1, so one step reaches its root.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    *root = it.rem > 0 ? it.data->root : XCB_NONE;
  }
  return c;
}

namespace {

// Waits for the server's answer. A destroyed window or a broken connection gives no reply, so an
// empty result also serves as the test that a window is gone.
std::optional<QSize> Geometry(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  if (reply == nullptr) return std::nullopt;
  const QSize size(reply->width, reply->height);
  std::free(reply);
  return size;
}

}  // namespace

std::optional<QSize> XWindowSize(std::uint32_t window) {
  Connection c(XConnect());
  if (!c) return std::nullopt;
  return Geometry(c.get(), window);
}

std::optional<std::uint32_t> XActiveWindow() {
  xcb_window_t root = XCB_NONE;
  Connection c(XConnect(&root));
  if (!c || root == XCB_NONE) return std::nullopt;
  static constexpr char kName[] = "_NET_ACTIVE_WINDOW";
  // The 1 asks for an existing atom only: XCB_NONE back means the name is unknown to the server,
  // so no window can carry the property.
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      c.get(), xcb_intern_atom(c.get(), 1, sizeof kName - 1, kName), nullptr);
  if (atom == nullptr) return std::nullopt;
  const xcb_atom_t property = atom->atom;
  std::free(atom);
  if (property == XCB_NONE) return std::nullopt;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c.get(), xcb_get_property(c.get(), 0, root, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
  if (reply == nullptr) return std::nullopt;
  std::optional<std::uint32_t> active;
  if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
    // The property may still name a window that has since been destroyed, so the id counts only if
    // its geometry can be read.
    if (value != XCB_NONE && Geometry(c.get(), value)) active = value;
  }
  std::free(reply);
  return active;
}

ForeignWindowWatcher::ForeignWindowWatcher(std::uint32_t window, QObject* parent)
    : QObject(parent), window_(window) {
  connection_ = XConnect();
  if (connection_ == nullptr) return;
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
  // Asked after the selection, so that a destruction in between is seen one way or the other.
  const std::optional<QSize> size = Geometry(connection_, window_);
  if (!size) return;
  exists_ = true;
  size_ = *size;
  notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &ForeignWindowWatcher::ReadEvents);
  poll_ = new QTimer(this);
  connect(poll_, &QTimer::timeout, this, &ForeignWindowWatcher::Poll);
  poll_->start(250);
  // Events may already wait in the connection's queue, where the notifier does not see them.
  QTimer::singleShot(0, this, &ForeignWindowWatcher::ReadEvents);
}

ForeignWindowWatcher::~ForeignWindowWatcher() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

void ForeignWindowWatcher::ReadEvents() {
  if (connection_ == nullptr || !exists_) return;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // The top bit marks an event sent by another client; masked off, such events match the same
    // types.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CONFIGURE_NOTIFY) {
      const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
      if (configure->window == window_) SetSize(QSize(configure->width, configure->height));
    } else if (type == XCB_DESTROY_NOTIFY) {
      const auto* destroy = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
      if (destroy->window == window_) {
        std::free(event);
        Lose();
        return;
      }
    }
    std::free(event);
  }
  if (xcb_connection_has_error(connection_) != 0) Lose();
}

void ForeignWindowWatcher::Poll() {
  if (!exists_) return;
  // Waiting for this reply can move events into xcb's queue without waking the notifier, so the
  // size is compared here as well.
  const std::optional<QSize> size = Geometry(connection_, window_);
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
  if (notifier_ != nullptr) notifier_->setEnabled(false);
  if (poll_ != nullptr) poll_->stop();
  emit Gone();
}

}  // namespace brisolet::platform
