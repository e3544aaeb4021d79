#pragma once
// The start-up benchmark's probe, built only into its own copy of the program
// (brisolet_first_paint): after the first paint of the presented form it prints
// "first-paint <ns>", the CLOCK_MONOTONIC time in nanoseconds, on stdout and ends the event loop.

class QWidget;

namespace brisolet::bench {

void InstallFirstPaintProbe(QWidget* form);

}  // namespace brisolet::bench
