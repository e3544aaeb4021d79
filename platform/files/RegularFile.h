#pragma once
// Reading a file the program was given the name of: a design file, the settings file, a picture.
// Such a name may come from anyone (a design file received by mail, a settings file of a dotfile
// manager) and may name anything: a named pipe, a device, a folder, a file of gigabytes. Reading one
// must never block the program or cost it more memory than the kind of file calls for, so:
// - only a regular file is read (a symbolic link is followed to what it names); it is looked at
//   before it is opened, opened without blocking (O_NONBLOCK, cleared again once it is open), and
//   looked at again through the open descriptor, so that a pipe put in its place in between is
//   refused as well;
// - a read takes at most the bytes the caller allows, and says when the file holds more;
// - a name longer than the system takes is refused before it reaches the system.
//
// And a name shown in a message is shortened (NameForMessage), so that a name of megabytes costs
// the error box nothing.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files/FileHandle.h"
#include "platform/files/SafeSave.h"

namespace brisolet::files {

// The longest file name the system takes, in bytes: PATH_MAX (with its terminating zero) on POSIX,
// the wide API's 32767 characters on Windows.
std::size_t LongestFileName();
// True when `name` is longer than the system takes (the terminating zero counted, as PATH_MAX is).
bool FileNameTooLong(std::string_view name);

// A name as a message shows it: unchanged up to kShownNameBytes bytes; a longer one keeps its
// beginning and its end with "..." between them, kShownNameBytes bytes in all. A UTF-8 character
// is never cut in two.
inline constexpr std::size_t kShownNameBytes = 256;
std::string NameForMessage(std::string_view name);

// Why a file was not read.
enum class Refusal {
  None,
  Missing,     // no such file (a dangling link included)
  NotRegular,  // a folder, a device, a pipe, a socket
  TooLong,     // the name is longer than the system takes
  Denied,      // no permission to read it
  TooLarge,    // it holds more bytes than the caller allows
  Failed,      // anything else the system reports
};

struct OpenedFile {
  FileHandle file;
  Refusal refused = Refusal::None;
  SystemError error = 0;   // the system's error, when it reported one
  std::uint64_t size = 0;  // the file's size when it was opened
  unsigned mode = 0;       // its permission bits (POSIX)
};

// Opens `path` to read, when it names a regular file, as described at the top.
OpenedFile OpenRegularFile(const std::filesystem::path& path);

struct ReadFile {
  Refusal refused = Refusal::None;
  SystemError error = 0;
  std::string bytes;  // the whole file, when it was read
  unsigned mode = 0;
};

// Reads the whole of the regular file `path`, when it holds at most `limit` bytes; a larger one is
// refused (TooLarge) after reading no more than `limit` + 1 bytes of it, also when it grows while it
// is read.
ReadFile ReadRegularFile(const std::filesystem::path& path, std::size_t limit);

// Reads from `file` until `bytes` holds `limit` + 1 bytes or the file ends; true unless the system
// reports an error (in `error`).
bool ReadUpTo(NativeFile file, std::string& bytes, std::size_t limit, SystemError& error);

// What a symbolic link at `path` names, followed link after link (at most 40, as the system does);
// `path` itself when it is no link. A link to a name that does not exist yet gives that name. Only
// the last part of the name is followed: a save in the folder so named lands where the link points.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

}  // namespace brisolet::files
