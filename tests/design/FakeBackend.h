#pragma once
// An in-memory registry back end for the store tests. It holds keys of values of any type and size,
// records every open, query and set in one log (so that a test can read the exact order of reads
// and writes), and can refuse to open a key or fail the N-th set.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

namespace brisolet::design::testing {

struct FakeValue {
  registry::ValueType type = registry::kRegNone;
  std::vector<std::uint8_t> data;
  friend bool operator==(const FakeValue&, const FakeValue&) = default;
};

FakeValue Dword(std::uint32_t value);
FakeValue Sz(std::string_view text, bool terminatingZero = true);

class FakeBackend : public registry::Backend {
 public:
  // Names compare without regard to case, as in the registry; the map keeps the first spelling.
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Key = std::map<std::string, FakeValue, NoCase>;

  std::unique_ptr<registry::KeyHandle> open(std::string_view path, bool create,
                                            registry::Status& status) override;

  // The keys and their values, to seed and to inspect.
  std::map<std::string, Key, NoCase> keys;

  // Every call, in order: "open <path>" or "create <path>", "query <name>", "set <name>".
  // Tests add their own entries (a timer interval handed over) with Note().
  std::vector<std::string> log;
  void Note(std::string entry) { log.push_back(std::move(entry)); }

  // Refuse every open with this status (AccessDenied: full access refused).
  std::optional<registry::Status> refuseOpen;
  // The set with this 1-based number fails with AccessDenied and changes nothing.
  int failSetNumber = 0;
  int setsSoFar = 0;
  // How many key handles are open now; a finished operation leaves none.
  int openHandles = 0;

  // The log with consecutive "query X" entries for the same X folded into one, so that a test of
  // the order does not depend on how many queries the registry layer makes per read.
  std::vector<std::string> FoldedLog() const;
};

}  // namespace brisolet::design::testing
