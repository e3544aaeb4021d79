#pragma once
// Where a store test keeps its registry: the in-memory fake (which also logs every call and fails on
// demand) or the platform's real store: the settings file in a fresh folder, or on Windows the
// registry under a test key. The same cases run against each.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "design/SaverSettings.h"
#include "platform/registry/Registry.h"
#include "tests/design/FakeBackend.h"

namespace brisolet::design::testing {

class StoreWorld {
 public:
  virtual ~StoreWorld() = default;
  // The back end the store under test uses.
  virtual registry::Backend& backend() = 0;
  // A fresh back end over the same store, to look at what an operation left (for the settings
  // file: a new reader of the file on disk).
  virtual std::unique_ptr<registry::Backend> Reopen() = 0;
  // The fake, for its log and its failures; null for the settings file.
  virtual FakeBackend* fake() { return nullptr; }
  // Names of the values held under `key` (for the settings file: as the file on disk has them).
  virtual std::vector<std::string> ValueNames(const std::string& key) = 0;
  // From now on, the n-th change of a value (1-based) fails: the fake refuses the set, the
  // settings file fails writing its new text as a full disk would. False when the world cannot.
  virtual bool FailNthChange(int n) = 0;
  // Files a change left beside the store that should not be there (a temporary file).
  virtual std::vector<std::string> StrayFiles() { return {}; }
  // The settings file's text, or nothing for the fake.
  virtual std::optional<std::string> FileText() { return std::nullopt; }
};

// The world kinds: "Fake"; "File", a settings file named explicitly; "XdgFile", the default
// back end with XDG_CONFIG_HOME pointing into a fresh folder; on Windows, instead of the two files,
// "Registry", the current user's registry under a fresh test key.
std::vector<std::string> WorldKinds();
// The kinds for the tables of single values and where a read stops: how a value is stored, not
// where the store lives, so not "XdgFile" (the same file back end as "File", at the default place).
std::vector<std::string> ValueWorldKinds();
// The kinds whose FailNthChange works and that write a design value by value (the fake; the
// settings file writes a design in one change, tested on its own).
std::vector<std::string> FaultableWorldKinds();
std::unique_ptr<StoreWorld> MakeWorld(const std::string& kind);

// Puts values under `key`, creating it, through the back end's own interface.
void Seed(registry::Backend& backend, const std::string& key,
          const std::vector<std::pair<std::string, FakeValue>>& values);
// The seventeen values as a write of `s` leaves them under the key, in the order the store writes
// them: texts with their terminating zero, DWORDs for the rest (booleans 0 or 1).
std::vector<std::pair<std::string, FakeValue>> SeventeenOf(const SaverSettings& s);
// The value `name` under `key`, or nothing when the key or the value is missing.
std::optional<FakeValue> Stored(registry::Backend& backend, const std::string& key, const std::string& name);

}  // namespace brisolet::design::testing
