#pragma once
// Whether anybody can see the saver: "shown", or "not shown" for one or more reasons at once (the
// display powered down, every window of the saver fully covered, the host's window unmapped, the
// session locked over it). While it is not shown the saver decodes nothing, ticks nothing and draws
// nothing; when it is shown again it goes on at once.
//
// Each reason has its source, which tells DisplayState when that reason begins to hold and when it
// ends (Set); the saver listens to ShownChanged. A form has one DisplayState (Of), which the
// system's sources feed (WatchDisplay) and which a test drives by hand instead:
//
//   platform::DisplayState& display = platform::DisplayState::Of(form);
//   connect(&display, &DisplayState::ShownChanged, form, [](bool shown) { ... });
//   platform::WatchDisplay(form, display);      // the system's sources, where there are any
//   ...
//   display.Set(DisplayState::DisplayOff, true);   // (a test) the display goes off
//
// The sources, per system:
// - X11 (DisplayStateX11.cpp), through a connection of its own to the X server: the DPMS power
//   level (the server sends no event for it: asked once a second while the watch runs, and not at
//   all where the server has no DPMS, as Xvfb), VisibilityNotify on the form's window (fully
//   obscured, or not), and the unmapping of a host's window the form was put inside (-window-id, a
//   host's preview). The form's own window being unmapped is not a source: in saver mode that ends
//   the saver, as it always has.
// - Windows (DisplayStateWin32.cpp): the console display's power state (off, on, dimmed: a dimmed
//   display is still seen) and the session's lock, as messages to the form's window.
// - Wayland (DisplayStateWayland.cpp): the window's exposure. The compositor stops the frame
//   callbacks of a surface nobody sees, and Qt then takes the window for not exposed (Covered).
// - Elsewhere (Qt's offscreen platform): none; the form is always shown.

#include <QObject>
#include <cstdint>
#include <optional>

class QWidget;

namespace brisolet::platform {

class DisplayState : public QObject {
  Q_OBJECT

 public:
  // Why the saver is not shown; several may hold at once.
  enum Reason : unsigned {
    DisplayOff = 1u << 0,     // the display is powered down (DPMS standby, suspend or off)
    Covered = 1u << 1,        // the saver's window is fully covered by other windows
    HostHidden = 1u << 2,     // the host's window the saver draws into is unmapped
    SessionLocked = 1u << 3,  // the session is locked (its lock screen stands over the saver)
  };

  explicit DisplayState(QObject* parent = nullptr);

  // The form's own, made the first time it is asked for (a child of the form, gone with it).
  static DisplayState& Of(QWidget* form);

  bool Shown() const { return reasons_ == 0; }
  // The reasons that hold now (Reason bits); 0 when shown.
  unsigned Reasons() const { return reasons_; }

  // A source's word: `reason` holds from now on, or no longer does. ShownChanged comes when this
  // turns shown into not shown or back, once, from inside the call.
  void Set(Reason reason, bool holds);

 signals:
  void ShownChanged(bool shown);

 private:
  unsigned reasons_ = 0;
};

// Starts the system's sources for `form`'s window (see above), feeding `state`; they run as long
// as the form lives. Nothing where the system has none, and nothing a second time for one form.
void WatchDisplay(QWidget* form, DisplayState& state);
// The Wayland source alone (WatchDisplay starts it on Wayland).
void WatchWaylandExposure(QWidget* form, DisplayState& state);

// What a message to a window on Windows says of the display: the reason and whether it holds from
// now on, or nothing for any other message. `message` and `wparam` are the message's own;
// `consoleDisplay` is whether its power setting (WM_POWERBROADCAST with PBT_POWERSETTINGCHANGE) is
// GUID_CONSOLE_DISPLAY_STATE, and `data` that setting's value (0 off, 1 on, 2 dimmed). Plain so
// that it is checked on every system.
struct DisplayWord {
  DisplayState::Reason reason;
  bool holds;
};
std::optional<DisplayWord> ReadWindowsDisplayMessage(std::uint32_t message, std::uintptr_t wparam,
                                                     bool consoleDisplay, std::uint32_t data);

}  // namespace brisolet::platform
