#pragma once
// What main() decides before the application object exists: the answers that need no display, the
// display itself, and which pixels a mode draws in.

#include <optional>

#include "platform/framework/CommandLine.h"

namespace brisolet::platform {

// Display pixels. The designer dialog is laid out in fixed pixels and grows as a whole with the
// screen's scale factor (Qt's device pixel ratio: QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, or what
// the platform reports), so that its captions stay readable on a dense screen. A design is made of
// the screen's own device pixels instead: a 320 x 240 video covers the same share of a 1920 x 1080
// screen whatever its scale factor, so a design looks the same on every screen of one resolution.
// Every mode but the dialog therefore runs unscaled, and the saver form's sizes, positions and
// containers are device pixels. The preview banner and the host's windows, whose sizes are device
// pixels too, go the same way.
bool ScalesWithScreen(CommandAction action);
// Qt fixes its scaling when the application object is made, so this runs first: for a mode that
// does not scale it turns Qt's scaling off in this process.
void ChooseDisplayPixels(CommandAction action);

// What main() does before the application object exists. It answers what needs no display:
// the usage text and the name and version on stdout (status 0), a command line that cannot be
// understood with its reason and the usage text on stderr (status 2). It chooses the toolkit's
// platform (PlatformChoice.h: Wayland when WAYLAND_DISPLAY names a live socket and there is no
// DISPLAY, unless the user names a platform); where the toolkit can then start only on an X
// display, it opens that display first (the -display given, else $DISPLAY) and, when it cannot, says
// so on stderr (status 1) instead of the toolkit's abort, naming DISPLAY and WAYLAND_DISPLAY; a
// -display given becomes $DISPLAY, so that the program's own X connections go to the same server.
// Then it sets up the toolkit: no OpenGL on X11 (the program draws every pixel with the CPU and
// hands it over as it is, so an OpenGL context would only load a driver and its memory for
// nothing), no window frame for the saver on Wayland, and the display pixels above.
// Returns the exit status when the program ends here, nothing when it goes on.
std::optional<int> PrepareForQt(const StartLine& line, const char* version);

// Lives while main() makes the application object. Where the toolkit may start on another platform
// than X11's (a Wayland session) the check above is left to it, and when it finds no display it can
// use it would abort; while this lives, that end gives a line of the same kind as the check above
// (status 1) instead of the toolkit's advice to reinstall. The toolkit's other messages pass as before.
class ToolkitStartWatch {
 public:
  ToolkitStartWatch();
  ~ToolkitStartWatch();
  ToolkitStartWatch(const ToolkitStartWatch&) = delete;
  ToolkitStartWatch& operator=(const ToolkitStartWatch&) = delete;
};

}  // namespace brisolet::platform
