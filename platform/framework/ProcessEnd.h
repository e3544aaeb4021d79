#pragma once
// The end of a run that showed a saver (Unix). Once the forms, their windows and the player are
// gone, nothing the toolkit still holds needs undoing: the X server frees what is left of the
// connection when it closes, and a saver stores nothing. The toolkit's own teardown would still
// take most of the time from a host's SIGTERM to the process's end (its font database, never used
// by a black saver, is loaded only to be freed: some 7 ms of the 10 here), so such a run ends right
// after its forms are gone, with what was asked to be sent to the X server sent and the standard
// streams flushed. A sanitizer build goes the whole way, so that its leak check sees the whole run;
// so does every other mode, and every mode on Windows (the system is told there, by the toolkit's
// teardown too, that the saver no longer runs).

#include "platform/framework/CommandLine.h"

namespace brisolet::platform {

bool EndsBeforeToolkitTeardown(CommandAction action);

// Ends the process with `status`; the toolkit's application object must still exist.
[[noreturn]] void EndBeforeToolkitTeardown(int status);

}  // namespace brisolet::platform
