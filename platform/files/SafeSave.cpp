#include "platform/files/SafeSave.h"

#include <string>
#include <system_error>

#include "platform/files/SafeSaveSystem.h"

namespace brisolet::files {
namespace {

namespace fs = std::filesystem;
using NativeString = fs::path::string_type;

// A process with this many temporary files of one target left from crashed saves gives up.
constexpr int kTemporaryNames = 100;

// The temporary names of `target` are ".<name>.tmp<process>.<n>": hidden, beside it, and apart
// from those of any other process.
const std::string kTemporaryMark = ".tmp";

NativeString Native(std::string_view ascii) { return NativeString(ascii.begin(), ascii.end()); }

NativeString TemporaryName(const fs::path& target, unsigned long process, int attempt) {
  return Native(".") + target.filename().native() +
         Native(kTemporaryMark + std::to_string(process) + "." + std::to_string(attempt));
}

bool AllDigits(const NativeString& text) {
  if (text.empty()) return false;
  for (const auto c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Writes all of `content`, in as many calls as the system takes.
SystemError WriteAll(FileSystemOps& ops, NativeFile file, std::string_view content) {
  while (!content.empty()) {
    std::size_t written = 0;
    if (const SystemError error = ops.Write(file, content, written); error != 0) return error;
    if (written == 0 || written > content.size()) return detail::NoProgress();
    content.remove_prefix(written);
  }
  return 0;
}

}  // namespace

bool SaveResult::temporaryRefused() const {
  return failed == SaveStep::Create && detail::RefusesNewFile(error);
}

fs::path FolderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

bool IsTemporaryName(const fs::path& target, const fs::path& name) {
  const NativeString prefix = Native(".") + target.filename().native() + Native(kTemporaryMark);
  const NativeString& text = name.native();
  if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return false;
  const NativeString rest = text.substr(prefix.size());
  const auto dot = rest.find('.');
  return dot != NativeString::npos && AllDigits(rest.substr(0, dot)) && AllDigits(rest.substr(dot + 1));
}

SaveResult SaveAtomically(const fs::path& target, std::string_view content, const SaveOptions& options,
                          FileSystemOps& ops) {
  const fs::path folder = FolderOf(target);
  const unsigned long process = detail::ProcessId();
  fs::path temp;
  NativeFile file = NoFile();
  SystemError error = 0;
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    temp = folder / TemporaryName(target, process, attempt);
    error = ops.CreateNew(temp, file);
    // A name taken by a save of this process that crashed long ago: try the next one. Anything else
    // (a full disk, a missing folder, a read-only disk) would fail the same way again.
    if (error == 0 || !detail::AlreadyThere(error)) break;
  }
  if (error != 0) return {SaveStep::Create, error};

  // Until the rename, every way out takes the temporary file away.
  const auto abandon = [&](SaveStep step, SystemError stepError, bool open) {
    if (open) ops.Close(file);
    ops.Remove(temp);
    return SaveResult{step, stepError};
  };
  if (options.mode) {
    if (error = ops.SetMode(file, *options.mode); error != 0) return abandon(SaveStep::SetMode, error, true);
  }
  if (error = WriteAll(ops, file, content); error != 0) return abandon(SaveStep::Write, error, true);
  if (error = ops.Flush(file); error != 0) return abandon(SaveStep::Flush, error, true);
  if (error = ops.Close(file); error != 0) return abandon(SaveStep::Close, error, false);
  if (error = ops.Rename(temp, target); error != 0) return abandon(SaveStep::Rename, error, false);

  // The rename is the change; flushing the folder makes it last.
  if (error = ops.FlushFolder(folder); error != 0) return {SaveStep::FlushFolder, error};
  return {};
}

SaveResult WriteInPlace(const fs::path& path, std::string_view content, FileSystemOps& ops) {
  NativeFile file = NoFile();
  if (const SystemError error = ops.CreateOrTruncate(path, file); error != 0)
    return {SaveStep::Create, error};
  if (const SystemError error = WriteAll(ops, file, content); error != 0) {
    ops.Close(file);
    return {SaveStep::Write, error};
  }
  if (const SystemError error = ops.Close(file); error != 0) return {SaveStep::Close, error};
  return {};
}

void RemoveStaleTemporaries(const fs::path& target, FileSystemOps& ops) {
  std::error_code error;
  for (fs::directory_iterator it(FolderOf(target), error), end; !error && it != end; it.increment(error)) {
    if (IsTemporaryName(target, it->path().filename())) ops.Remove(it->path());
  }
}

}  // namespace brisolet::files
