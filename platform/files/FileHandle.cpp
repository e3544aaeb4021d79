/*
 * Closes a file with the platform's own call, turning the two opposite success values into one
 * bool.
 */
#include "platform/files/FileHandle.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace brisolet::files {

bool CloseFile(NativeFile file) {
#ifdef _WIN32
  return ::CloseHandle(file) != 0;
#else
  return ::close(file) == 0;
#endif
}

}  // namespace brisolet::files
