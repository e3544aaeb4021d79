/*
 * Support for DPMS is settled once, in the constructor; each Off() then asks the server afresh
 * over the same connection.
 */
#include "platform/os/XDisplayPower.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace brisolet::platform {

XDisplayPower::XDisplayPower() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) return;
  int eventBase = 0;
  int errorBase = 0;
  available_ = DPMSQueryExtension(display_, &eventBase, &errorBase) && DPMSCapable(display_);
}

XDisplayPower::~XDisplayPower() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

bool XDisplayPower::Off() {
  if (!available_) return false;
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  if (!DPMSInfo(display_, &level, &enabled)) return false;
  // Standby with DPMS enabled gives true; any level with DPMS disabled gives false.
  return enabled && level != DPMSModeOn;
}

}  // namespace brisolet::platform
