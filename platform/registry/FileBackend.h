#pragma once
// The current user's registry on Linux: one settings file in REGEDIT4 syntax (SettingsFile.h),
// by default $XDG_CONFIG_HOME/brisolet/user.reg, or ~/.config/brisolet/user.reg.
//
// An open key reads from the file as it was when the key was opened. Every change of a value
// replaces the whole file: under an advisory lock on "<file>.lock" (one writer at a time, also
// across processes) the current file is read again, the change applied, and the new text saved
// through files::SaveAtomically: a temporary file written in the same folder, flushed, and renamed
// over the old file, and the folder flushed. So a crash, a full disk or a second writer never
// leaves a half-written file or loses the other's values; a change that fails leaves the previous
// file as it was and no temporary file behind.
//
// A file that does not parse is never written over: opening a key raises RegistryError naming the
// file and the line, and a change finds it again under the lock and is refused. So is a name that
// is no regular file (a folder, a device, a named pipe: never opened in a way that could block) or
// a file larger than kLargestFile: opening a key raises RegistryError naming the file.
//
// A file the user may read is read whatever its write permission (a file of mode 0444, in a
// read-only folder, or a link into a dotfile manager's read-only store): its keys open and read.
// A change of such a file, or a key to be made in it, is refused (AccessDenied) and leaves it
// untouched. A file the user may not read counts as a key that cannot be opened.
//
// A symbolic link stays a link: a change replaces the file it names, in that file's own folder.
// A design's values are written together (update): one read and one replacement of the file.
// A batch (BeginBatch .. CommitBatch) holds every change, keys made included, and makes them all in
// one read and one replacement of the file: the designer's OK stores its options and its design so.
//
// No change writes a file this program would refuse to read: a change whose text would be larger
// than kLargestFile is refused before anything is written, and the file stays as it was.
//
// A change that fails says why (FailureReason): the system's error, the file that would grow past
// its bound, the lock another program keeps, the damage found in the file since it was read.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/SafeSave.h"
#include "platform/registry/Registry.h"

namespace brisolet::registry {

class SettingsFile;

class FileBackend : public Backend {
 public:
  // The back end's own steps of one change, before the new text is saved. A test can make either
  // of them fail.
  enum class Step { Lock, Read };
  // Called before each step; a non-zero result is an errno with which that step fails.
  using FaultHook = std::function<int(Step)>;

  // The settings file at DefaultPath().
  FileBackend();
  // The file is saved through `files` (files::SaveAtomically), which a test can make fail at any of
  // its calls.
  explicit FileBackend(std::filesystem::path file, FaultHook fault = {},
                       files::FileSystemOps& files = files::RealFileSystem());

  // $XDG_CONFIG_HOME/brisolet/user.reg when XDG_CONFIG_HOME is an absolute path, else
  // $HOME/.config/brisolet/user.reg (the home folder from the password database when HOME is unset).
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& file() const { return file_; }

  // The largest settings file read. A design takes a few hundred bytes; a file beyond this is no
  // settings file the program made, and reading it would cost as much memory.
  static constexpr std::size_t kLargestFile = 64u * 1024 * 1024;

  // `path` is relative to the root, with or without a leading "\". With `create`, a missing key is
  // written to the file at once (and the file's folder made).
  std::unique_ptr<KeyHandle> open(std::string_view path, bool create, Status& status) override;
  // All of `values` in one change of the file: they all land or, on any failure, none does (then
  // `firstUnwritten` is 0, or the index of a name the file cannot hold).
  Status update(std::string_view path, std::span<const Value> values, std::size_t& firstUnwritten) override;

  void BeginBatch() override;
  Status CommitBatch(std::string& firstName) override;
  void CancelBatch() override;
  std::string FailureReason() const override { return failure_; }

 private:
  friend class FileKey;

  // A change held by a batch: the values to set in the key `path`, or with none, the key to make.
  struct HeldChange {
    std::string path;
    std::vector<Value> values;
  };
  bool Batching() const { return batchDepth_ > 0; }
  // Applies the held changes to `file`, in the order they were made.
  static void ApplyHeld(SettingsFile& file, const std::vector<HeldChange>& held);
  Status Failure(Status status, std::string reason);

  // Applies `edit` to the current file under the lock and writes the result when `edit` returns
  // true. Raises RegistryError when the current file does not parse (and writes nothing).
  Status Change(const std::function<bool(SettingsFile&)>& edit, SettingsFile* result);
  Status Replace(const std::string& text, unsigned mode);
  bool MayWrite() const;
  // True, with errno set, when the test hook fails this step.
  bool Injected(Step step) const;

  std::filesystem::path file_;
  FaultHook fault_;
  files::FileSystemOps* files_;
  int batchDepth_ = 0;
  std::vector<HeldChange> held_;
  std::string failure_;
};

}  // namespace brisolet::registry
