#pragma once
// Listing a folder the program was given the name of: the folder of videos or pictures a design
// shows in turn. Such a folder may be anything a user or another program made of it: tens of
// thousands of files, names in no particular encoding, links that loop or name a pipe or a device,
// a share that goes away, a folder that another program replaces while it is read. Listing one must
// never block the program, crash it or cost it unbounded memory, so:
// - only the folder's own entries are looked at (a sub-folder is not entered), and only a regular
//   file is listed; a symbolic link is looked through to what it names, which is listed when it is
//   a regular file and skipped when it is anything else (a folder, a pipe, a device, a socket, a
//   loop of links, nothing at all). Nothing is opened but the folder: whether a listed file is a
//   video or a picture is for whoever opens it, and what a name stands for may change before then
//   (files::OpenRegularFile refuses it again at that moment);
// - names are the system's bytes, kept as they are, also those that are not valid in the system's
//   encoding (on Windows the wide names are given in UTF-8);
// - at most `limit` entries are read; a folder that holds more says so, and the entries beyond
//   are not looked at;
// - the folder is opened once and its entries are looked at through that one handle, so a folder
//   put in its place meanwhile is not mixed in; when the name no longer names the folder that was
//   read at the end, the listing says so (Replaced, Vanished) and the caller may read it again.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/SafeSave.h"

namespace brisolet::files {

// The most entries a folder listing reads, of every kind: well beyond any folder of videos or
// pictures a person keeps, and at worst some 25 MB of names (255 bytes each).
inline constexpr std::size_t kFolderEntryLimit = 100000;

enum class ListingStatus {
  Listed,      // the folder was read to its end
  Truncated,   // the folder holds more than `limit` entries: the first `limit` read were looked at
  Replaced,    // the name names another folder than the one read, which was read to its end
  Vanished,    // the folder read is no longer there under its name (removed, or its share gone)
  Missing,     // no such folder (a dangling link included)
  NotAFolder,  // the name names a file, a pipe, a device
  Denied,      // no permission to read it
  TooLong,     // the name is longer than the system takes
  Failed,      // anything else the system reports, also a read that fails part way
};

// True for the listings whose `files` came from reading the folder: Listed, Truncated, and a
// Replaced or Vanished one, whose names are those of the folder that was read.
constexpr bool FolderWasRead(ListingStatus s) {
  return s == ListingStatus::Listed || s == ListingStatus::Truncated || s == ListingStatus::Replaced ||
         s == ListingStatus::Vanished;
}

struct FolderListing {
  ListingStatus status = ListingStatus::Failed;
  SystemError error = 0;           // the system's error, when it reported one
  std::vector<std::string> files;  // the regular files' names, without the folder, as the system gives them
  std::size_t skipped = 0;         // entries that are no regular file: folders, pipes, devices, bad links
};

// Lists the regular files in `folder`, as described at the top, in the order the system gives
// them (none in particular). A folder on a share that stopped answering can hold the call as long
// as the system holds it: a caller that must not wait (the GUI thread) lists on a thread of its own.
// On Windows a link is listed as a file (the open that follows tells what it names), and a name
// that is no valid UTF-16 (a lone surrogate), which no UTF-8 text could name again, is skipped.
// `afterEntry`, when given, is called after each entry is looked at, with the number looked at so
// far: a caller's progress, or a test's seam for changing the folder while it is read.
using ListingProgress = std::function<void(std::size_t entriesRead)>;
FolderListing ListFolder(const std::filesystem::path& folder, std::size_t limit = kFolderEntryLimit,
                         const ListingProgress& afterEntry = {});

// The status as a few words for a line on standard error: "the folder was replaced while it was
// read".
const char* ListingStatusText(ListingStatus s);

}  // namespace brisolet::files
