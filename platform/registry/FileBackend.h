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
// file and the line, and a change finds it again under the lock and is refused. A file (or, before
// it exists, its folder) the user may not write counts as a key that cannot be opened with full
// access.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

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

  // `path` is relative to the root, with or without a leading "\". With `create`, a missing key is
  // written to the file at once (and the file's folder made).
  std::unique_ptr<KeyHandle> open(std::string_view path, bool create, Status& status) override;

 private:
  friend class FileKey;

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
};

}  // namespace brisolet::registry
