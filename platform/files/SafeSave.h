#pragma once
// Replacing a file whole or not at all. The new content goes into a temporary file in the target's
// folder, is flushed to the disk, and is renamed over the target in one step; then the folder is
// flushed, so that the rename itself survives a crash. A failure before the rename leaves the old
// file as it was and takes the temporary file away again, so a full disk, a crash or a pulled plug
// never leaves a half-written file.
//
// Every system call of a save goes through a FileSystemOps passed in, so that a test can make any
// one of them fail, or cut the writes short.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/files/FileHandle.h"

namespace brisolet::files {

// An error of the system: errno on POSIX, GetLastError() on Windows. 0 is none.
using SystemError = int;

// The system calls of a save, one function each. Each returns 0 or the system's error.
class FileSystemOps {
 public:
  virtual ~FileSystemOps() = default;
  // Makes `path` as a new, empty file, open for writing, with the permissions of any newly made
  // file (0666 less the umask); fails when something of that name is there.
  virtual SystemError CreateNew(const std::filesystem::path& path, NativeFile& file) = 0;
  // Opens `path` for writing, made when missing and emptied when there.
  virtual SystemError CreateOrTruncate(const std::filesystem::path& path, NativeFile& file) = 0;
  // Writes the start of `data` (never empty) and sets `written` to the number of bytes taken, which
  // may be fewer than offered. An interrupted call is made again, not reported.
  virtual SystemError Write(NativeFile file, std::string_view data, std::size_t& written) = 0;
  // Sets the permission bits (POSIX; Windows files have none, and there it does nothing).
  virtual SystemError SetMode(NativeFile file, unsigned mode) = 0;
  // Flushes the file's data to the disk.
  virtual SystemError Flush(NativeFile file) = 0;
  // Closes the file, which is closed afterwards even when an error is reported.
  virtual SystemError Close(NativeFile file) = 0;
  // Puts `from` in the place of `to` in one step, replacing what is there.
  virtual SystemError Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual SystemError Remove(const std::filesystem::path& path) = 0;
  // Flushes the folder's entries to the disk, so that a rename in it lasts. (Windows writes a
  // rename through to the disk before it returns, and there this does nothing.)
  virtual SystemError FlushFolder(const std::filesystem::path& folder) = 0;
};

// The system's own calls.
FileSystemOps& RealFileSystem();

enum class SaveStep { Create, SetMode, Write, Flush, Close, Rename, FlushFolder };

struct SaveResult {
  std::optional<SaveStep> failed;  // the step that failed; none when the save went through
  SystemError error = 0;           // that step's error

  bool ok() const { return !failed; }
  // The target holds the new content: every step up to the rename went through, and only the
  // folder flush may have failed (then the new file is in place but may not outlast a crash).
  bool replaced() const { return !failed || *failed == SaveStep::FlushFolder; }
  // No temporary file could be made because the folder takes no new file (no permission to add one,
  // or no name that long), while the target itself may still be writable in place.
  bool temporaryRefused() const;
};

struct SaveOptions {
  // The permission bits of the new file; without them it gets those of any newly made file.
  std::optional<unsigned> mode;
};

// Replaces `target` with a file holding `content`, as described at the top. `target` is used as it
// is: a symbolic link is replaced by a file, not followed (a caller that writes through links
// resolves them first).
SaveResult SaveAtomically(const std::filesystem::path& target, std::string_view content,
                          const SaveOptions& options = {}, FileSystemOps& ops = RealFileSystem());

// Creates or empties `path` and writes `content` into it: for a name that is no regular file (a
// device, a pipe) and for a folder that takes no temporary file. Not atomic: a failure can leave
// part of the content. The steps it reports are Create, Write and Close.
SaveResult WriteInPlace(const std::filesystem::path& path, std::string_view content,
                        FileSystemOps& ops = RealFileSystem());

// Takes away the temporary files that saves of `target` left when their process died before the
// rename. Only for a caller that keeps every other writer of `target` away (a lock held across
// processes): the temporary file of a save still going on would go too.
void RemoveStaleTemporaries(const std::filesystem::path& target, FileSystemOps& ops = RealFileSystem());

// True when `name` is the name SaveAtomically gives a temporary file of `target`.
bool IsTemporaryName(const std::filesystem::path& target, const std::filesystem::path& name);

// The folder a file lies in: "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& file);

}  // namespace brisolet::files
