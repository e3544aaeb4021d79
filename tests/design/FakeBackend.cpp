/*
 * Keeps registry keys in one in-memory map. Opening looks the path up there, or adds it when
 * creating, and returns a handle that refers to the stored key, so a set is seen at once by later
 * handles. Calls are logged before their outcome is decided, so refused and failed ones show too.
 * The back end and its map entry must outlive a handle, whose constructor and destructor keep the
 * count of open handles.
 */
#include "tests/design/FakeBackend.h"

#include <algorithm>
#include <cctype>

namespace brisolet::design::testing {

using registry::QueryResult;
using registry::Status;

FakeValue Dword(std::uint32_t value) {
  // Lowest byte first, as a REG_DWORD is laid out: 0x140 becomes 40 01 00 00.
  return {registry::kRegDword,
          {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
           static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}

FakeValue Sz(std::string_view text, bool terminatingZero) {
  FakeValue v{registry::kRegSz, {text.begin(), text.end()}};
  if (terminatingZero) v.data.push_back(0);
  return v;
}

bool FakeBackend::NoCase::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // std::tolower is undefined for a negative char, hence the casts.
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

namespace {

class FakeKey : public registry::KeyHandle {
 public:
  FakeKey(FakeBackend& backend, FakeBackend::Key& key) : backend_(backend), key_(key) {
    ++backend_.openHandles;
  }
  ~FakeKey() override { --backend_.openHandles; }

  QueryResult query(std::string_view name, std::size_t capacity) override {
    backend_.log.push_back("query " + std::string(name));
    QueryResult r;
    const auto it = key_.find(std::string(name));
    if (it == key_.end()) return r;  // NotFound
    r.type = it->second.type;
    r.size = static_cast<std::uint32_t>(it->second.data.size());
    // Type and size are already filled in, so the caller learns the size it needs; data stays
    // empty.
    if (it->second.data.size() > capacity) {
      r.status = Status::MoreData;
      return r;
    }
    r.status = Status::Ok;
    r.data = it->second.data;
    return r;
  }

  Status set(std::string_view name, registry::ValueType type, std::span<const std::uint8_t> data) override {
    backend_.log.push_back("set " + std::string(name));
    // The count runs across handles and starts at 1, so a failSetNumber of 0 fails nothing.
    if (++backend_.setsSoFar == backend_.failSetNumber) return Status::AccessDenied;
    key_[std::string(name)] = FakeValue{type, {data.begin(), data.end()}};
    return Status::Ok;
  }

 private:
  FakeBackend& backend_;
  FakeBackend::Key& key_;
};

}  // namespace

std::unique_ptr<registry::KeyHandle> FakeBackend::open(std::string_view path, bool create, Status& status) {
  log.push_back((create ? "create " : "open ") + std::string(path));
  // Refusal comes before the lookup, so a refused create adds no key.
  if (refuseOpen) {
    status = *refuseOpen;
    return nullptr;
  }
  auto it = keys.find(std::string(path));
  if (it == keys.end()) {
    if (!create) {
      status = Status::NotFound;
      return nullptr;
    }
    it = keys.emplace(std::string(path), Key{}).first;
  }
  status = Status::Ok;
  return std::make_unique<FakeKey>(*this, it->second);
}

std::vector<std::string> FakeBackend::FoldedLog() const {
  std::vector<std::string> folded;
  for (const std::string& entry : log) {
    if (entry.starts_with("query ") && !folded.empty() && folded.back() == entry) continue;
    folded.push_back(entry);
  }
  return folded;
}

}  // namespace brisolet::design::testing
