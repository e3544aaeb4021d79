// The X11 sources of DisplayState (DisplayState.h): VisibilityNotify of the form's window and the
// mapping of a host's window through a connection of the watch's own, and the DPMS power level
// through libXext, asked once a second.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "platform/os/DisplayState.h"
#include "platform/os/X11.h"
#include "platform/os/XDisplayPower.h"

namespace brisolet::platform {

namespace {

// How often the display's power level is asked: the server tells no change of it.
constexpr int kPowerPollMs = 1000;

class XDisplayWatch : public QObject {
 public:
  static constexpr char kName[] = "XDisplayWatch";

  XDisplayWatch(QWidget* form, DisplayState& state) : QObject(form), state_(&state) {
    setObjectName(QLatin1String(kName));
    connection_ = XConnect();
    if (connection_ == nullptr) return;
    // The form's native window: its own top-level window, or the window of ours inside a host's.
    QWidget* top = form->window();
    own_ = static_cast<xcb_window_t>(top->winId());
    const std::uint32_t visibility = XCB_EVENT_MASK_VISIBILITY_CHANGE;
    xcb_change_window_attributes(connection_, own_, XCB_CW_EVENT_MASK, &visibility);
    // Put inside another program's window: that window's being unmapped hides ours too, and X tells
    // a window that becomes unviewable nothing of its visibility.
    if (const QWindow* handle = top->windowHandle(); handle != nullptr && handle->parent() != nullptr) {
      host_ = static_cast<xcb_window_t>(handle->parent()->winId());
      const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      xcb_change_window_attributes(connection_, host_, XCB_CW_EVENT_MASK, &structure);
      if (xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
              connection_, xcb_get_window_attributes(connection_, host_), nullptr)) {
        state_->Set(DisplayState::HostHidden, attributes->map_state == XCB_MAP_STATE_UNMAPPED);
        std::free(attributes);
      }
    }
    xcb_flush(connection_);
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { ReadEvents(); });
    // The power level: the first time a poll's step after the start, so that opening the second
    // connection costs the start nothing.
    power_.setInterval(kPowerPollMs);
    connect(&power_, &QTimer::timeout, this, [this] { AskPower(); });
    power_.start();
  }

  ~XDisplayWatch() override {
    notifier_.reset();
    if (connection_ != nullptr) xcb_disconnect(connection_);
  }

  XDisplayWatch(const XDisplayWatch&) = delete;
  XDisplayWatch& operator=(const XDisplayWatch&) = delete;

 private:
  void ReadEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      switch (event->response_type & 0x7f) {
        case XCB_VISIBILITY_NOTIFY: {
          const auto* v = reinterpret_cast<xcb_visibility_notify_event_t*>(event);
          if (v->window == own_)
            state_->Set(DisplayState::Covered, v->state == XCB_VISIBILITY_FULLY_OBSCURED);
          break;
        }
        case XCB_UNMAP_NOTIFY:
          if (reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == host_ && host_ != XCB_NONE)
            state_->Set(DisplayState::HostHidden, true);
          break;
        case XCB_MAP_NOTIFY:
          if (reinterpret_cast<xcb_map_notify_event_t*>(event)->window == host_ && host_ != XCB_NONE)
            state_->Set(DisplayState::HostHidden, false);
          break;
        default:
          break;
      }
      std::free(event);
    }
    if (xcb_connection_has_error(connection_) != 0) notifier_->setEnabled(false);
  }

  void AskPower() {
    if (!powerLevel_) powerLevel_ = std::make_unique<XDisplayPower>();
    // A server without DPMS (Xvfb) has no power level to ask for: the poll ends.
    if (!powerLevel_->Available()) {
      power_.stop();
      return;
    }
    state_->Set(DisplayState::DisplayOff, powerLevel_->Off());
  }

  DisplayState* state_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t own_ = XCB_NONE;
  xcb_window_t host_ = XCB_NONE;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<XDisplayPower> powerLevel_;
  QTimer power_;
};

}  // namespace

void WatchDisplay(QWidget* form, DisplayState& state) {
  if (form == nullptr) return;
  if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
    return WatchWaylandExposure(form, state);
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) return;
  if (form->findChild<QObject*>(QLatin1String(XDisplayWatch::kName), Qt::FindDirectChildrenOnly) != nullptr)
    return;
  new XDisplayWatch(form, state);
}

}  // namespace brisolet::platform
