#pragma once
// What the save sequence (SafeSave.cpp) asks of the system it runs on. SafeSavePosix.cpp and
// SafeSaveWin32.cpp answer, each beside its real FileSystemOps.

#include "platform/files/SafeSave.h"

namespace brisolet::files::detail {

// CreateNew failed only because the name is taken: the next name may do.
bool AlreadyThere(SystemError error);
// CreateNew failed because the folder takes no new file, or no name that long.
bool RefusesNewFile(SystemError error);
// The error a write reports that took no byte without saying why.
SystemError NoProgress();
// This process's id, which keeps its temporary names apart from another's.
unsigned long ProcessId();

}  // namespace brisolet::files::detail
