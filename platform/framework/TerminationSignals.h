#pragma once

#include <optional>

#include "platform/framework/CommandLine.h"

namespace brisolet::platform {

// What each signal does, in every mode (the saver, its preview, the host's modes, the designer, the
// password change):
//   SIGTERM, SIGHUP, SIGINT  end the run with status 0. A host ends a saver with SIGTERM (or SIGHUP
//                            when its session goes), a terminal's user with ^C or by closing the
//                            terminal; the designer ends as by Cancel, storing nothing (an OK
//                            being written is finished first: the loop takes the signal after it).
//                            SIGHUP and SIGINT stay ignored when the program starts with them
//                            ignored (nohup, a shell's background job).
//   SIGPIPE                  ignored: a write to a pipe nobody reads any more (stdout or stderr
//                            given to a pipe, the host's log, a socket whose peer has gone) fails
//                            with EPIPE instead of ending the program.
//   SIGQUIT and the rest     the system's own: SIGQUIT ends at once with a core dump where those
//                            are on (status 131), the way to look at a program that is stuck.
// The handler only records the signal (an atomic flag and a byte on a self-pipe). Before the event
// loop exists main() asks TerminationAsked() at each step and ends with status 0; once the loop runs
// it reads the self-pipe and ends. The end is sure as well where nothing of the user's is at stake:
// in the modes that draw a saver (EndsAtOnceWhenStuck) for the whole run, and in every mode until
// the event loop first runs. There a second signal ends the process at once, and so does the first
// one when the process still runs a second after it (a thread stuck in a blocking call never gets
// back to main() or to the loop), with status 0. The designer's loop, once it runs, keeps the clean
// end only: a stuck designer is not cut short.
// Nothing on Windows, where no signal ends a program that way: the host ends a preview by destroying
// its window, and the saver closes on input.

// The first thing main() does, before it reads the command line: the handlers above, with the sure
// end of a process that has no event loop yet. Called again, it changes nothing.
void CatchTerminationSignals();

// Once the application object exists: the event loop ends on a signal (one that came earlier
// included), and from the loop's first run the mode's rule holds. Catches the signals first when
// CatchTerminationSignals has not run. Called again, it keeps its handlers and takes the new mode's
// rule.
void QuitOnTerminationSignals(CommandAction mode);

// True once SIGTERM, SIGHUP or SIGINT has come.
bool TerminationAsked();

// main()'s answer at a step before the event loop: the status to end with when a signal asked the
// end, else nothing.
std::optional<int> EndAskedBySignal();

// The saver on the full screen, in a preview window, in a host's window or on its root window.
bool EndsAtOnceWhenStuck(CommandAction mode);

}  // namespace brisolet::platform
