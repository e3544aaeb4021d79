#pragma once
// The X server's DPMS power level, through libXext on an Xlib connection of its own: kept apart
// from the Qt side, whose names Xlib's macros would clash with. X11 only.

struct _XDisplay;

namespace brisolet::platform {

class XDisplayPower {
 public:
  // Opens the connection to $DISPLAY; Available() is false where there is no server, or the
  // server has no DPMS (Xvfb) or a display that cannot be powered down.
  XDisplayPower();
  ~XDisplayPower();
  XDisplayPower(const XDisplayPower&) = delete;
  XDisplayPower& operator=(const XDisplayPower&) = delete;

  bool Available() const { return available_; }
  // The display is powered down (standby, suspend or off, DPMS enabled); false when it is on or
  // there is nothing to ask.
  bool Off();

 private:
  _XDisplay* display_ = nullptr;
  bool available_ = false;
};

}  // namespace brisolet::platform
