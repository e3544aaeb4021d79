#pragma once

namespace brisolet::platform {

// SIGTERM and SIGINT end the event loop (through a self-pipe), so the program leaves main() with 0.
// Nothing on Windows, where no signal ends a program that way: the host ends a preview by destroying
// its window, and the saver closes on input.
void QuitOnTerminationSignals();

}  // namespace brisolet::platform
