#pragma once
// Which pixels a mode draws in, decided before the application object exists.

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
// Qt fixes its scaling when the application object is made, so main() calls this first, with its
// own arguments: for a mode that does not scale it turns Qt's scaling off in this process.
void ChooseDisplayPixels(int argc, char** argv);

// What main() sets before the application object exists, with its own arguments: no OpenGL on X11
// (the program draws only with the CPU, and with OpenGL at hand Qt Multimedia turns every video frame
// into a picture through software OpenGL, at five times the CPU), then the display pixels above.
void PrepareForQt(int argc, char** argv);

}  // namespace brisolet::platform
