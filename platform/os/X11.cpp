/*
 * Asks the X server about windows by number, and watches one for changes of size and for its end.
 * The one-off questions open a connection, wait for the reply and disconnect on return, while
 * XBlackBackground borrows Qt's own connection. A watching source keeps its connection: it selects
 * the window's events when made, answers Size over it, and from Listen until Stop turns the events
 * into callbacks. Without a connection, sizes come back empty and nothing is told.
 */
#include "platform/os/X11.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/os/ForeignWindowSource.h"

namespace brisolet::platform {

namespace {

// A unique_ptr calls this only for a non-null pointer, so a null from XConnect can be held as it
// is.
struct ConnectionCloser {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

}  // namespace

// The caller owns the connection returned. On failure `root` is left untouched, so callers set it
// beforehand.
xcb_connection_t* XConnect(std::uint32_t* root) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return nullptr;
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(display, &screenNumber);
  // xcb_connect returns an object even when it fails, and that one has to be disconnected as well
  // to free it.
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return nullptr;
  }
  if (root != nullptr) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The screen number comes from the display's name: ":0.1" gives 1, so one step leads to the
    // second screen.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    *root = it.rem > 0 ? it.data->root : XCB_NONE;
  }
  return c;
}

namespace {

std::optional<QSize> Geometry(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  // No reply means that the window does not exist or the connection broke; the two are not told
  // apart.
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

bool XBlackBackground(std::uint32_t window) {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
  if (c == nullptr || window == 0) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const std::uint32_t black = screen != nullptr ? screen->black_pixel : 0;
  // Sets what the server fills with from the next clearing on and repaints nothing now. No reply
  // is waited for, so true does not mean that the window exists.
  xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXEL, &black);
  return true;
}

std::optional<std::uint32_t> XActiveWindow() {
  xcb_window_t root = XCB_NONE;
  Connection c(XConnect(&root));
  if (!c || root == XCB_NONE) return std::nullopt;
  static constexpr char kName[] = "_NET_ACTIVE_WINDOW";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 1, sizeof kName - 1, kName), nullptr);
  if (atom == nullptr) return std::nullopt;
  const xcb_atom_t property = atom->atom;
  std::free(atom);
  if (property == XCB_NONE) return std::nullopt;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c.get(), xcb_get_property(c.get(), 0, root, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
  if (reply == nullptr) return std::nullopt;
  std::optional<std::uint32_t> active;
  // A property that is not set comes back with format 0 and no value, and fails here.
  if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
    // The property can still name a window that has gone, so the window must also answer for its
    // size.
    if (value != XCB_NONE && Geometry(c.get(), value)) active = value;
  }
  std::free(reply);
  return active;
}

namespace {

// The window's structure events through a connection of the watcher's own.
class XWindowSource : public ForeignWindowSource {
 public:
  explicit XWindowSource(std::uint32_t window) : window_(window), connection_(XConnect()) {
    if (!connection_) return;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Selected here and not in Listen, so that changes between the two wait in the queue. The mask
    // is this connection's own and leaves other clients' choices alone.
    xcb_change_window_attributes(connection_.get(), window_, XCB_CW_EVENT_MASK, &mask);
  }

  std::optional<QSize> Size() override {
    if (!connection_) return std::nullopt;
    // Waiting for the reply also sends the mask change the constructor queued.
    return Geometry(connection_.get(), window_);
  }

  void Listen(QObject* context, std::function<void(QSize)> resized, std::function<void()> gone) override {
    if (!connection_) return;
    resized_ = std::move(resized);
    gone_ = std::move(gone);
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_.get()), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, context, [this] { ReadEvents(); });
    // Events may already wait in the connection's queue, where the notifier does not see them.
    QTimer::singleShot(0, context, [this] { ReadEvents(); });
  }

  void Stop() override {
    // The flag is needed besides the notifier, since the single read that Listen queued may still
    // come after Stop.
    stopped_ = true;
    if (notifier_) notifier_->setEnabled(false);
  }

 private:
  void ReadEvents() {
    if (stopped_) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
      // The top bit marks an event sent by another client: 0x96 becomes 0x16 (22), a
      // ConfigureNotify like any other.
      const std::uint8_t type = event->response_type & 0x7f;
      if (type == XCB_CONFIGURE_NOTIFY) {
        const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        // A mere move is reported this way too, so the size told may be unchanged.
        if (configure->window == window_) resized_(QSize(configure->width, configure->height));
      } else if (type == XCB_DESTROY_NOTIFY) {
        const auto* destroy = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        if (destroy->window == window_) {
          // Freed here because the return skips the free at the loop's end.
          std::free(event);
          gone_();
          return;
        }
      }
      std::free(event);
    }
    // Nothing more can be learnt over a broken connection, so it counts as the window's end.
    if (xcb_connection_has_error(connection_.get()) != 0) gone_();
  }

  std::uint32_t window_;
  Connection connection_;
  // Declared after the connection and so destroyed before it: the notifier must not outlive the
  // socket it watches.
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void(QSize)> resized_;
  std::function<void()> gone_;
  bool stopped_ = false;
};

}  // namespace

std::unique_ptr<ForeignWindowSource> MakeForeignWindowSource(std::uint32_t window) {
  return std::make_unique<XWindowSource>(window);
}

}  // namespace brisolet::platform
