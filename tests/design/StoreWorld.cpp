/*
 * Builds, from a kind's name, a store for one test together with the means to inspect it and make
 * it fail. MakeWorld returns the world, which owns its back end and whatever lies beneath it: a
 * map in memory, a temporary folder or a test key. Seed and Stored work on a back end through key
 * handles, while ValueNames looks into the store itself, past the back end under test. Seeding
 * belongs before FailNthChange, since seeded values are sets too and would use up its count.
 */
#include "tests/design/StoreWorld.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#include "platform/files/WideText.h"
#include "platform/registry/WinRegistryBackend.h"
#include "tests/registry/WinTestKey.h"
#else
#include "platform/registry/FileBackend.h"
#include "platform/registry/SettingsFile.h"
#include "tests/files/FaultyFileSystem.h"
#include "tests/support/TempDir.h"
#endif

namespace brisolet::design::testing {

namespace {

#ifndef _WIN32
using test_support::ReadBytes;
using test_support::TempDir;
#endif

// Lets a world hand out its fake as a "fresh" back end without giving up ownership.
class BackendRef : public registry::Backend {
 public:
  explicit BackendRef(registry::Backend& target) : target_(target) {}
  std::unique_ptr<registry::KeyHandle> open(std::string_view path, bool create,
                                            registry::Status& status) override {
    return target_.open(path, create, status);
  }

 private:
  // Not owned: the target must outlive this object and is untouched when this one is destroyed.
  registry::Backend& target_;
};

class FakeWorld : public StoreWorld {
 public:
  registry::Backend& backend() override { return fake_; }
  // Calls made through the result land in the same fake, with the same keys and counters. It must
  // not be used after this world is gone.
  std::unique_ptr<registry::Backend> Reopen() override { return std::make_unique<BackendRef>(fake_); }
  FakeBackend* fake() override { return &fake_; }
  // Reads the fake's map directly instead of opening the key. A missing key and a key without
  // values both give an empty list.
  std::vector<std::string> ValueNames(const std::string& key) override {
    std::vector<std::string> names;
    const auto it = fake_.keys.find(key);
    if (it != fake_.keys.end()) {
      for (const auto& [name, value] : it->second) names.push_back(name);
    }
    return names;
  }
  bool FailNthChange(int n) override {
    // Counting restarts here, so sets made earlier don't matter: with n = 2 the next set passes
    // and the one after it is refused.
    fake_.setsSoFar = 0;
    fake_.failSetNumber = n;
    return true;
  }

 private:
  FakeBackend fake_;
};

#ifndef _WIN32
// The settings file in a fresh folder. A change is one save of a text of a few hundred bytes, written
// in one call, so the n-th change is the n-th write.
class FileWorld : public StoreWorld {
 public:
  // With throughXdg the environment variable must be set before the default back end is made, as
  // the default path depends on it. The variable belongs to the whole process, so worlds of this
  // kind that overlap must end in reverse order for the first value to come back.
  explicit FileWorld(bool throughXdg) : faultable_(!throughXdg) {
    if (throughXdg) {
      const char* old = std::getenv("XDG_CONFIG_HOME");
      if (old != nullptr) oldXdg_ = old;
      ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
      backend_ = registry::MakeDefaultBackend();
      file_ = dir_.path() / "brisolet" / "user.reg";
      // Stops the test before a case can write to a settings file outside the fresh folder. It
      // also ensures that file_, which the checks read, is the file the back end uses.
      if (registry::FileBackend::DefaultPath() != file_) {
        throw std::runtime_error("the default settings file is not under XDG_CONFIG_HOME");
      }
    } else {
      file_ = dir_.path() / "user.reg";
      backend_ = std::make_unique<registry::FileBackend>(file_, registry::FileBackend::FaultHook{}, files_);
    }
  }
  ~FileWorld() override {
    // A variable that was set but empty is put back as empty; only one that was absent is removed.
    if (oldXdg_) {
      ::setenv("XDG_CONFIG_HOME", oldXdg_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  registry::Backend& backend() override { return *backend_; }
  std::unique_ptr<registry::Backend> Reopen() override {
    // Made from the path alone, without files_, so a failure armed there is not handed to the
    // reader.
    return std::make_unique<registry::FileBackend>(file_);
  }
  std::vector<std::string> ValueNames(const std::string& key) override {
    const auto text = FileText();
    if (!text) return {};
    std::vector<std::string> names;
    for (const auto& v : registry::SettingsFile::Parse(*text, file_.string()).Values(key)) {
      names.push_back(v.name);
    }
    return names;
  }
  bool FailNthChange(int n) override {
    if (!faultable_) return false;  // the default back end saves through the system's own calls
    // Clears the earlier state first, so that n is counted from this call.
    files_.Reset();
    files_.Fail(files::testing::Call::Write, ENOSPC, n);
    return true;
  }
  std::vector<std::string> StrayFiles() override {
    std::vector<std::string> stray;
    // Goes into subfolders because the XDG kind keeps its file in one, "brisolet". Folders, the
    // settings file and its lock file are expected; anything else is reported by bare name.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path())) {
      const auto name = e.path().filename().string();
      if (e.is_directory() || name == "user.reg" || name == "user.reg.lock") continue;
      stray.push_back(name);
    }
    return stray;
  }
  // An existing file of no bytes gives an empty text, which differs from nothing, the answer for a
  // file not yet written.
  std::optional<std::string> FileText() override {
    if (!std::filesystem::exists(file_)) return std::nullopt;
    return ReadBytes(file_.string());
  }

 private:
  bool faultable_;
  TempDir dir_;
  std::filesystem::path file_;
  std::optional<std::string> oldXdg_;
  // Declared before backend_, which is handed it, and so destroyed after it.
  files::testing::FaultyFileSystem files_;
  std::unique_ptr<registry::Backend> backend_;
};
#endif

#ifdef _WIN32
// The real registry of the current user, under a test key of its own (never the program's key):
// the store's key is made below HKEY_CURRENT_USER\Software\Quorvel\AviTest-<process>-<n>.
class RegistryWorld : public StoreWorld {
 public:
  RegistryWorld() : backend_(root_.path()) {}

  registry::Backend& backend() override { return backend_; }
  std::unique_ptr<registry::Backend> Reopen() override {
    return std::make_unique<registry::WinRegistryBackend>(root_.path());
  }
  std::vector<std::string> ValueNames(const std::string& key) override {
    std::vector<std::string> names;
    HKEY handle = nullptr;
    const std::wstring path = root_.wide(files::WideFromUtf8(key));
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
      return names;
    }
    // The index runs from 0 until the call stops succeeding, which is the normal end of the list.
    for (DWORD i = 0;; ++i) {
      wchar_t name[16384];
      // Must be set again on each pass, because the call replaces it with the length of the name
      // found. After "Pos" it would be 3, too small for "Effect", and the list would end early.
      DWORD length = sizeof name / sizeof name[0];
      if (::RegEnumValueW(handle, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        break;
      }
      // The length leaves out the terminating zero, so the view covers just the name.
      names.push_back(files::Utf8FromWide(std::wstring_view(name, length)));
    }
    ::RegCloseKey(handle);
    return names;
  }
  bool FailNthChange(int) override { return false; }  // the registry cannot be made to fail

 private:
  // Must stay ahead of backend_, whose construction takes its path from here.
  registry::testing::WinTestKey root_;
  registry::WinRegistryBackend backend_;
};
#endif

}  // namespace

#ifdef _WIN32
std::vector<std::string> WorldKinds() { return {"Fake", "Registry"}; }
std::vector<std::string> ValueWorldKinds() { return {"Fake", "Registry"}; }
std::vector<std::string> FaultableWorldKinds() { return {"Fake"}; }
#else
std::vector<std::string> WorldKinds() { return {"Fake", "File", "XdgFile"}; }
std::vector<std::string> ValueWorldKinds() { return {"Fake", "File"}; }
std::vector<std::string> FaultableWorldKinds() { return {"Fake"}; }
#endif

// Each name in the lists above needs a branch here for its platform; an unknown name throws rather
// than returning null.
std::unique_ptr<StoreWorld> MakeWorld(const std::string& kind) {
  if (kind == "Fake") return std::make_unique<FakeWorld>();
#ifdef _WIN32
  if (kind == "Registry") return std::make_unique<RegistryWorld>();
#else
  if (kind == "File") return std::make_unique<FileWorld>(false);
  if (kind == "XdgFile") return std::make_unique<FileWorld>(true);
#endif
  throw std::invalid_argument("unknown store world " + kind);
}

// Throws on the first failure, so a test can't run on a half-filled key unnoticed. Values set
// before the failure stay.
void Seed(registry::Backend& backend, const std::string& key,
          const std::vector<std::pair<std::string, FakeValue>>& values) {
  registry::Status status = registry::Status::Failed;
  auto handle = backend.open(key, true, status);
  if (!handle) throw std::runtime_error("cannot create the key to seed");
  for (const auto& [name, value] : values) {
    if (handle->set(name, value.type, value.data) != registry::Status::Ok) {
      throw std::runtime_error("cannot seed " + name);
    }
  }
}

std::vector<std::pair<std::string, FakeValue>> SeventeenOf(const SaverSettings& s) {
  auto b = [](bool v) { return Dword(v ? 1 : 0); };
  // Negative numbers wrap to their unsigned 32-bit form: -1 is expected as 4294967295.
  auto i = [](std::int32_t v) { return Dword(static_cast<std::uint32_t>(v)); };
  return {{"FileName", Sz(s.FileName)},
          {"Vsize", i(s.Vsize)},
          {"Hsize", i(s.Hsize)},
          {"Pos", i(s.Pos)},
          {"Effect", i(s.Effect)},
          {"EffectSpeed", i(s.EffectSpeed)},
          {"HstepF", i(s.HstepF)},
          {"VstepF", i(s.VstepF)},
          {"CircleCenterNo", i(s.CircleCenterNo)},
          {"DiaMeter", i(s.DiaMeter)},
          {"DiaMeter1", i(s.DiaMeter1)},
          {"CircleCenterEnabled", b(s.CircleCenterEnabled)},
          {"ElipseEnabled", b(s.ElipseEnabled)},
          {"VideoImage", b(s.VideoImage)},
          {"ImageFile", Sz(s.ImageFile)},
          {"ImageWidth", i(s.ImageWidth)},
          {"ImageHeight", i(s.ImageHeight)}};
}

std::optional<FakeValue> Stored(registry::Backend& backend, const std::string& key, const std::string& name) {
  registry::Status status = registry::Status::Failed;
  // Opens without creating, so that looking for a value doesn't add the key.
  auto handle = backend.open(key, false, status);
  if (!handle) return std::nullopt;
  const registry::QueryResult r = handle->query(name, 1 << 20);
  // A failed read also gives nothing, so the result alone can't tell it from a missing value.
  if (r.status != registry::Status::Ok) return std::nullopt;
  return FakeValue{r.type, r.data};
}

}  // namespace brisolet::design::testing
