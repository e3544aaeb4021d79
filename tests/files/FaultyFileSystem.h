#pragma once
// A file system for tests: the system's own calls, counted and logged, any of which can be made to
// fail (at its n-th call, or at every call) with a chosen error, and whose writes can be cut short to
// a few bytes each, as a pipe or a signal may cut them.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/files/SafeSave.h"

namespace brisolet::files::testing {

enum class Call { CreateNew, CreateOrTruncate, Write, SetMode, Flush, Close, Rename, Remove, FlushFolder };

inline const char* CallName(Call call) {
  constexpr const char* kNames[] = {"CreateNew", "CreateOrTruncate", "Write",  "SetMode",    "Flush",
                                    "Close",     "Rename",           "Remove", "FlushFolder"};
  return kNames[static_cast<int>(call)];
}

class FaultyFileSystem : public FileSystemOps {
 public:
  // From now on the `nth` call (counted from 1, from the last Reset) of `call` fails with `error`
  // without reaching the system; with `nth` 0 every one does. A failed Close still closes the file.
  void Fail(Call call, SystemError error, int nth = 0) { faults_.push_back(Fault{call, error, nth}); }
  // Each write takes at most `bytes`; 0 makes a write take nothing and yet report no error.
  void LimitWrites(std::size_t bytes) { writeLimit_ = bytes; }
  // No more failures or short writes, and the counts and logs start again.
  void Reset() {
    faults_.clear();
    writeLimit_.reset();
    counts_.fill(0);
    log_.clear();
    created_.clear();
    flushedFolders_.clear();
  }

  int count(Call call) const { return counts_[static_cast<std::size_t>(call)]; }
  // Every call in order, failed ones too.
  const std::vector<Call>& log() const { return log_; }
  // The names CreateNew was asked for, and the folders FlushFolder was.
  const std::vector<std::filesystem::path>& created() const { return created_; }
  const std::vector<std::filesystem::path>& flushedFolders() const { return flushedFolders_; }

  SystemError CreateNew(const std::filesystem::path& path, NativeFile& file) override {
    created_.push_back(path);
    if (const SystemError e = Enter(Call::CreateNew)) return e;
    return real_.CreateNew(path, file);
  }
  SystemError CreateOrTruncate(const std::filesystem::path& path, NativeFile& file) override {
    if (const SystemError e = Enter(Call::CreateOrTruncate)) return e;
    return real_.CreateOrTruncate(path, file);
  }
  SystemError Write(NativeFile file, std::string_view data, std::size_t& written) override {
    if (const SystemError e = Enter(Call::Write)) return e;
    if (writeLimit_ && *writeLimit_ == 0) {
      written = 0;
      return 0;
    }
    return real_.Write(file, writeLimit_ ? data.substr(0, *writeLimit_) : data, written);
  }
  SystemError SetMode(NativeFile file, unsigned mode) override {
    if (const SystemError e = Enter(Call::SetMode)) return e;
    return real_.SetMode(file, mode);
  }
  SystemError Flush(NativeFile file) override {
    if (const SystemError e = Enter(Call::Flush)) return e;
    return real_.Flush(file);
  }
  SystemError Close(NativeFile file) override {
    const SystemError e = Enter(Call::Close);
    const SystemError real = real_.Close(file);
    return e != 0 ? e : real;
  }
  SystemError Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (const SystemError e = Enter(Call::Rename)) return e;
    return real_.Rename(from, to);
  }
  SystemError Remove(const std::filesystem::path& path) override {
    if (const SystemError e = Enter(Call::Remove)) return e;
    return real_.Remove(path);
  }
  SystemError FlushFolder(const std::filesystem::path& folder) override {
    flushedFolders_.push_back(folder);
    if (const SystemError e = Enter(Call::FlushFolder)) return e;
    return real_.FlushFolder(folder);
  }

 private:
  struct Fault {
    Call call;
    SystemError error;
    int nth;
  };

  SystemError Enter(Call call) {
    log_.push_back(call);
    const int n = ++counts_[static_cast<std::size_t>(call)];
    for (const Fault& f : faults_) {
      if (f.call == call && (f.nth == 0 || f.nth == n)) return f.error;
    }
    return 0;
  }

  FileSystemOps& real_ = RealFileSystem();
  std::vector<Fault> faults_;
  std::optional<std::size_t> writeLimit_;
  std::array<int, 9> counts_{};
  std::vector<Call> log_;
  std::vector<std::filesystem::path> created_;
  std::vector<std::filesystem::path> flushedFolders_;
};

}  // namespace brisolet::files::testing
