/*
 * Overlays one registry key with values kept in memory. The function at the end reads and checks a
 * design file, wraps the real backend, then writes the design through the wrapper, so the values
 * land in its map in the form the settings code reads back. Key handles and batch updates for that
 * key share the one map; calls for other paths go straight to the wrapped backend.
 */
#include "design/SavedDesignStore.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>
#include <vector>

#include "design/DesignFile.h"
#include "design/SaverSettings.h"
#include "design/SettingsStore.h"
#include "platform/files/RegularFile.h"

namespace brisolet::design {

namespace {

// Key and value names compare without regard to case, as in the registry.
std::string Folded(std::string_view name) {
  std::string folded(name);
  // Taking each byte as unsigned char matters: std::tolower is undefined for a negative char,
  // which a UTF-8 byte can be.
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return folded;
}

struct StoredValue {
  registry::ValueType type = registry::kRegNone;
  std::vector<std::uint8_t> data;
};
using ValueMap = std::map<std::string, StoredValue>;

// Holds a reference to the backend's map, not a copy, so a handle must not outlive the backend
// that opened it, and a value set through one handle is seen by the others.
class MemoryKey : public registry::KeyHandle {
 public:
  explicit MemoryKey(ValueMap& values) : values_(values) {}

  registry::QueryResult query(std::string_view name, std::size_t capacity) override {
    registry::QueryResult result;
    const auto it = values_.find(Folded(name));
    if (it == values_.end()) return result;  // NotFound
    result.type = it->second.type;
    result.size = static_cast<std::uint32_t>(it->second.data.size());
    // The size is already filled in here, so a caller can retry with enough room: a 10-byte value
    // asked for with capacity 4 gives MoreData, size 10 and no data.
    if (it->second.data.size() > capacity) {
      result.status = registry::Status::MoreData;
      return result;
    }
    result.status = registry::Status::Ok;
    result.data = it->second.data;
    return result;
  }

  registry::Status set(std::string_view name, registry::ValueType type,
                       std::span<const std::uint8_t> data) override {
    values_[Folded(name)] = StoredValue{type, {data.begin(), data.end()}};
    return registry::Status::Ok;
  }

 private:
  ValueMap& values_;
};

class SavedDesignBackend : public registry::Backend {
 public:
  explicit SavedDesignBackend(std::unique_ptr<registry::Backend> real) : real_(std::move(real)) {}

  std::unique_ptr<registry::KeyHandle> open(std::string_view path, bool create,
                                            registry::Status& status) override {
    if (!IsProgramKey(path)) return real_->open(path, create, status);
    status = registry::Status::Ok;
    return std::make_unique<MemoryKey>(design_);
  }

  registry::Status update(std::string_view path, std::span<const registry::Value> values,
                          std::size_t& firstUnwritten) override {
    if (!IsProgramKey(path)) return real_->update(path, values, firstUnwritten);
    for (const registry::Value& value : values)
      design_[Folded(value.name)] = StoredValue{value.type, value.data};
    return registry::Status::Ok;
  }

 private:
  // The whole path must match, so a subkey of the program's key goes to the real backend.
  static bool IsProgramKey(std::string_view path) { return Folded(path) == Folded(kSettingsKey); }

  std::unique_ptr<registry::Backend> real_;
  ValueMap design_;
};

}  // namespace

std::unique_ptr<registry::Backend> StoreShowingSavedDesign(std::unique_ptr<registry::Backend> real,
                                                           const std::string& fileName) {
  const std::vector<std::string> lines = LoadLinesFromFile(fileName);
  if (!DesignHeaderMatches(lines))
    throw DesignFileError(files::NameForMessage(fileName) + " is not a design file");
  SaverSettings design;
  // A failed read may leave the design half assigned, but it is local and goes with the exception,
  // before a store exists.
  try {
    ReadDesignLines(lines, design);
  } catch (const DesignFileError& error) {
    // Shown on a terminal or in a host's log, far from the file: the message says which file and
    // which line.
    throw DesignFileError(DesignErrorInFile(error, fileName, lines.size()));
  }
  auto store = std::make_unique<SavedDesignBackend>(std::move(real));
  SettingsStore(*store).Write(design, design.FileName);
  return store;
}

}  // namespace brisolet::design
