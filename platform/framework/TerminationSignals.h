#pragma once

#include "platform/framework/CommandLine.h"

namespace brisolet::platform {

// SIGTERM and SIGINT end the event loop (through a self-pipe), so the program leaves main() with 0.
// In the modes that draw a saver (EndsAtOnceWhenStuck) the end is sure as well: a host ends a saver
// with SIGTERM and must be able to count on it, whatever the GUI thread is doing. There a second
// signal ends the process at once, and so does the first one when the process still runs a second
// after it (a GUI thread stuck in a blocking call never gets to the loop's end), with status 0.
// The designer keeps the clean end only: its loop ends, and a stuck one is not cut short.
// Called again, it keeps its handlers and takes the new mode's rule.
// Nothing on Windows, where no signal ends a program that way: the host ends a preview by destroying
// its window, and the saver closes on input.
void QuitOnTerminationSignals(CommandAction mode);

// The saver on the full screen, in a preview window, in a host's window or on its root window.
bool EndsAtOnceWhenStuck(CommandAction mode);

}  // namespace brisolet::platform
