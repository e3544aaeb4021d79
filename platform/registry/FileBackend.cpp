#include "platform/registry/FileBackend.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files/FileHandle.h"
#include "platform/files/RegularFile.h"
#include "platform/registry/SettingsFile.h"

namespace brisolet::registry {
namespace {

namespace fs = std::filesystem;
using files::FolderOf;

// A writer holds the lock for one change, a few milliseconds; one that waits longer than this
// gives up rather than hang the program behind a stuck process.
constexpr std::chrono::seconds kLockWait{10};

Status FromErrno(int error) {
  return (error == EACCES || error == EPERM || error == EROFS) ? Status::AccessDenied : Status::Failed;
}

struct FileRead {
  Status status = Status::Ok;
  bool exists = false;
  unsigned mode = 0600;
  std::string text;
};

// Reads the settings file whole: a file of any permission the user may read. A file that is not
// there reads as no file. What can never be a settings file (a folder, a device, a pipe, a file
// larger than the bound, a name longer than the system takes) raises a message naming it; it is
// never opened in a way that could block, and never written over.
FileRead ReadWhole(const fs::path& file) {
  FileRead r;
  files::ReadFile read = files::ReadRegularFile(file, FileBackend::kLargestFile);
  const std::string shown = files::NameForMessage(file.string());
  switch (read.refused) {
    case files::Refusal::None:
      r.exists = true;
      r.mode = read.mode;
      r.text = std::move(read.bytes);
      return r;
    case files::Refusal::Missing:
      return r;
    case files::Refusal::Denied:
      r.status = Status::AccessDenied;
      return r;
    case files::Refusal::Failed:
      r.status = FromErrno(read.error);
      return r;
    case files::Refusal::NotRegular:
      throw RegistryError("The settings file " + shown + " is not a regular file");
    case files::Refusal::TooLarge:
      throw RegistryError("The settings file " + shown + " is larger than " +
                          std::to_string(FileBackend::kLargestFile / (1024 * 1024)) + " MB");
    case files::Refusal::TooLong:
      throw RegistryError("The settings file name " + shown + " is too long");
  }
  r.status = Status::Failed;
  return r;
}

bool MayAccess(const fs::path& p, int mode) {
  return ::faccessat(AT_FDCWD, p.c_str(), mode, AT_EACCESS) == 0;
}

// A file or folder without a single write permission bit is one its owner keeps read-only (a
// dotfile manager's store): it is not written over, not even by root, whom the permission bits
// do not stop.
bool KeptWritable(const fs::path& p) {
  struct stat st {};
  return ::geteuid() != 0 || (::stat(p.c_str(), &st) == 0 && (st.st_mode & 0222) != 0);
}

// Makes the missing folders of `folder`, private to the user as configuration folders are.
Status MakeFolders(const fs::path& folder) {
  fs::path sofar;
  for (const fs::path& part : folder) {
    sofar /= part;
    if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) return FromErrno(errno);
  }
  return Status::Ok;
}

Status WaitForLock(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  auto pause = std::chrono::microseconds(50);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return FromErrno(errno);
    if (std::chrono::steady_clock::now() >= deadline) {
      errno = EWOULDBLOCK;  // still held by another: the caller tells this from a system error
      return Status::Failed;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(2000));
  }
  return Status::Ok;
}

std::string_view WithoutLeadingBackslash(std::string_view path) {
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  return path;
}

}  // namespace

// An open key: the values of the key as the file held them at the open, kept up to date with the
// key's own writes.
class FileKey : public KeyHandle {
 public:
  FileKey(FileBackend& backend, std::string path, std::vector<Value> values)
      : backend_(backend), path_(std::move(path)), values_(std::move(values)) {}

  QueryResult query(std::string_view name, std::size_t capacity) override {
    QueryResult r;
    const Value* v = Find(name);
    if (v == nullptr) return r;
    r.type = v->type;
    r.size = static_cast<std::uint32_t>(v->data.size());
    if (v->data.size() > capacity) {
      r.status = Status::MoreData;
    } else {
      r.status = Status::Ok;
      r.data = v->data;
    }
    return r;
  }

  Status set(std::string_view name, ValueType type, std::span<const std::uint8_t> data) override {
    backend_.failure_.clear();
    if (!SettingsFile::ValidName(name)) return Status::Failed;
    Value value{std::string(name), type, {data.begin(), data.end()}};
    if (backend_.Batching()) {
      backend_.held_.push_back({path_, {value}});
    } else {
      Status status = Status::Failed;
      try {
        status = backend_.Change(
            [&](SettingsFile& file) {
              file.Set(path_, value);
              return true;
            },
            nullptr);
      } catch (const RegistryError& e) {
        // The file was damaged since the open; it is left as it is.
        return backend_.Failure(Status::Failed, e.what());
      }
      if (status != Status::Ok) return status;
    }
    if (Value* v = Find(name)) {
      v->type = type;
      v->data = value.data;
    } else {
      values_.push_back(value);
    }
    return Status::Ok;
  }

 private:
  Value* Find(std::string_view name) {
    auto it = std::find_if(values_.begin(), values_.end(),
                           [&](const Value& v) { return SettingsFile::SameName(v.name, name); });
    return it == values_.end() ? nullptr : &*it;
  }

  FileBackend& backend_;
  std::string path_;
  std::vector<Value> values_;
};

FileBackend::FileBackend() : FileBackend(DefaultPath()) {}

FileBackend::FileBackend(std::filesystem::path file, FaultHook fault, files::FileSystemOps& files)
    : file_(std::move(file)), fault_(std::move(fault)), files_(&files) {}

std::filesystem::path FileBackend::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
      const passwd* pw = ::getpwuid(::getuid());
      home = (pw != nullptr && pw->pw_dir != nullptr) ? pw->pw_dir : ".";
    }
    base = fs::path(home) / ".config";
  }
  return base / "brisolet" / "user.reg";
}

bool FileBackend::Injected(Step step) const {
  const int error = fault_ ? fault_(step) : 0;
  if (error == 0) return false;
  errno = error;
  return true;
}

bool FileBackend::MayWrite() const {
  // A link is written through: what must take the change is the file it names, in its own folder.
  const fs::path target = files::FollowLinks(file_);
  const fs::path folder = FolderOf(target);
  if (MayAccess(target, F_OK)) {
    return MayAccess(target, W_OK) && MayAccess(folder, W_OK | X_OK) && KeptWritable(target) &&
           KeptWritable(folder);
  }
  // Not there yet: it can be made when the nearest folder that exists may be written.
  fs::path p = folder;
  while (!MayAccess(p, F_OK)) {
    const fs::path up = p.parent_path();
    if (up == p) return false;
    p = up.empty() ? fs::path(".") : up;
  }
  return MayAccess(p, W_OK | X_OK) && KeptWritable(p);
}

std::unique_ptr<KeyHandle> FileBackend::open(std::string_view rawPath, bool create, Status& status) {
  const std::string path(WithoutLeadingBackslash(rawPath));
  if (!SettingsFile::ValidKeyPath(path)) {
    status = Status::Failed;
    return nullptr;
  }
  FileRead read = ReadWhole(file_);
  if (read.status != Status::Ok) {
    status = read.status;
    return nullptr;
  }
  SettingsFile file =
      read.exists ? SettingsFile::ParseTaking(std::move(read.text), file_.string()) : SettingsFile();
  const bool present = file.HasKey(path);
  if (!present && !create) {
    status = Status::NotFound;
    return nullptr;
  }
  // A key is read whatever the file's write permission; only an open for writing (`create`) needs
  // the right to write. A write through a key opened to read is refused when the file may not be
  // written, and the file is left untouched. In a batch the refusal comes at the commit, with its
  // reason and the first value's name, as for every other change the batch holds.
  if (create && !Batching() && !MayWrite()) {
    status = Status::AccessDenied;
    return nullptr;
  }
  if (!present && Batching()) {
    held_.push_back({path, {}});
  } else if (!present) {
    status = Change(
        [&](SettingsFile& current) {
          if (current.HasKey(path)) return false;
          current.AddKey(path);
          return true;
        },
        &file);
    if (status != Status::Ok) return nullptr;
  }
  status = Status::Ok;
  return std::make_unique<FileKey>(*this, path, file.Values(path));
}

Status FileBackend::Failure(Status status, std::string reason) {
  failure_ = std::move(reason);
  return status;
}

Status FileBackend::Change(const std::function<bool(SettingsFile&)>& edit, SettingsFile* result) {
  failure_.clear();
  const std::string shown = files::NameForMessage(file_.string());
  const auto systemError = [&](int error, const std::string& doing) {
    return Failure(FromErrno(error), doing + ": " + std::strerror(error));
  };
  if (!MayWrite()) return Failure(Status::AccessDenied, "the settings file " + shown + " may not be written");
  const fs::path folder = FolderOf(file_);
  if (Status s = MakeFolders(folder); s != Status::Ok) {
    return systemError(errno, "cannot make the folder " + files::NameForMessage(folder.string()));
  }

  const std::string lockName = file_.string() + ".lock";
  const std::string lockShown = "cannot lock the settings file " + shown;
  if (Injected(Step::Lock)) return systemError(errno, lockShown);
  int lockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0 && (errno == EACCES || errno == EROFS)) {
    const int refused = errno;
    lockFd = ::open(lockName.c_str(), O_RDONLY | O_CLOEXEC);  // a lock works on a file opened to read
    if (lockFd < 0) return systemError(refused, lockShown);
  }
  if (lockFd < 0) return systemError(errno, lockShown);
  files::FileHandle lock(lockFd);
  if (Status s = WaitForLock(lock.get()); s != Status::Ok) {
    if (errno == EWOULDBLOCK) {
      return Failure(s, "another program has kept the settings file " + shown + " locked for " +
                            std::to_string(kLockWait.count()) + " s");
    }
    return systemError(errno, lockShown);
  }

  // Read again under the lock: another process may have changed the file since this one opened it.
  const std::string readShown = "cannot read the settings file " + shown;
  if (Injected(Step::Read)) return systemError(errno, readShown);
  FileRead read = ReadWhole(file_);
  if (read.status == Status::AccessDenied)
    return Failure(read.status, "the settings file " + shown + " may not be read");
  if (read.status != Status::Ok) return Failure(read.status, readShown);
  SettingsFile file =
      read.exists ? SettingsFile::ParseTaking(std::move(read.text), file_.string()) : SettingsFile();
  if (edit(file)) {
    // What is written must read again: a text past the bound would lock every later start out.
    const std::string text = file.Text();
    if (text.size() > kLargestFile) {
      return Failure(Status::Failed, "the settings file " + shown + " would be larger than " +
                                         std::to_string(kLargestFile / (1024 * 1024)) + " MB");
    }
    if (Status s = Replace(text, read.exists ? read.mode : 0600); s != Status::Ok) return s;
  }
  if (result != nullptr) *result = std::move(file);
  return Status::Ok;
}

Status FileBackend::Replace(const std::string& text, unsigned mode) {
  // Only a writer that holds the lock saves, so while this one holds it every temporary file there
  // is is one of a writer that died before its rename (a crash, a kill).
  // A symbolic link (a dotfile manager's) stays a link: the file it names is replaced, in its own
  // folder, as a design file is.
  const fs::path target = files::FollowLinks(file_);
  files::RemoveStaleTemporaries(target, *files_);
  // A failed flush of the folder leaves the new file in place but maybe not for long, so the change
  // is reported as failed.
  const files::SaveResult saved = files::SaveAtomically(target, text, {.mode = mode}, *files_);
  if (saved.ok()) return Status::Ok;
  return Failure(FromErrno(saved.error), "cannot write the settings file " +
                                             files::NameForMessage(file_.string()) + ": " +
                                             std::strerror(saved.error));
}

Status FileBackend::update(std::string_view rawPath, std::span<const Value> values,
                           std::size_t& firstUnwritten) {
  firstUnwritten = 0;
  failure_.clear();
  const std::string path(WithoutLeadingBackslash(rawPath));
  if (!SettingsFile::ValidKeyPath(path)) return Status::Failed;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!SettingsFile::ValidName(values[i].name)) {
      firstUnwritten = i;
      return Status::Failed;
    }
  }
  if (Batching()) {
    held_.push_back({path, {values.begin(), values.end()}});
    return Status::Ok;
  }
  // One read and one replacement of the file for all of them, the key made with them when missing.
  return Change(
      [&](SettingsFile& file) {
        file.AddKey(path);
        file.SetAll(path, values);
        return true;
      },
      nullptr);
}

void FileBackend::BeginBatch() { ++batchDepth_; }

void FileBackend::CancelBatch() {
  if (batchDepth_ == 0) return;
  if (--batchDepth_ == 0) held_.clear();
}

void FileBackend::ApplyHeld(SettingsFile& file, const std::vector<HeldChange>& held) {
  for (const HeldChange& change : held) {
    file.AddKey(change.path);
    if (!change.values.empty()) file.SetAll(change.path, change.values);
  }
}

Status FileBackend::CommitBatch(std::string& firstName) {
  firstName.clear();
  failure_.clear();
  if (batchDepth_ == 0) return Status::Ok;
  if (--batchDepth_ > 0) return Status::Ok;  // the outer batch commits
  const std::vector<HeldChange> held = std::move(held_);
  held_.clear();
  for (const HeldChange& change : held) {
    if (!change.values.empty()) {
      firstName = change.values.front().name;
      break;
    }
  }
  if (held.empty()) return Status::Ok;
  try {
    return Change(
        [&](SettingsFile& file) {
          ApplyHeld(file, held);
          return true;
        },
        nullptr);
  } catch (const RegistryError& e) {
    // The file was damaged, or became no file this program reads, since the batch began.
    return Failure(Status::Failed, e.what());
  }
}

std::unique_ptr<Backend> MakeDefaultBackend() { return std::make_unique<FileBackend>(); }

}  // namespace brisolet::registry
