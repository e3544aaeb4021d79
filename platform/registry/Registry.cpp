/*
 * Turns typed reads and writes into byte-level calls on a back end, and a status other than Ok
 * into a RegistryError where the caller cannot go on. Reads pass through Query, which stands in
 * for a missing key. Writes pass through Put, which sends a value straight to the open key or,
 * between BeginWrites and CommitWrites, stores a copy in batch_ for one later update. WriteBatch
 * ties a back end's batch to a scope, and the plain Backend defaults for update and CommitBatch
 * are here too.
 */
#include "platform/registry/Registry.h"

#include <algorithm>
#include <array>

namespace brisolet::registry {
namespace {

[[noreturn]] void Raise(std::string_view what, std::string_view name) {
  throw RegistryError(std::string(what) + " '" + std::string(name) + "'");
}

// "Failed to set data for '%s'", and why when the back end says: a reason that starts a sentence of
// its own ("The settings file ... is damaged at line 3: ...") continues this one in lower case.
[[noreturn]] void RaiseWriteFailure(const Backend& backend, std::string_view name) {
  std::string message = "Failed to set data for '" + std::string(name) + "'";
  std::string reason = backend.FailureReason();
  if (!reason.empty()) {
    // The second letter must be lower case, so only an ordinary capitalised word changes: "No
    // space left" becomes "no space left", while a reason opening with an abbreviation such as
    // "I/O" keeps its capitals.
    if (reason.size() > 1 && reason[0] >= 'A' && reason[0] <= 'Z' && reason[1] >= 'a' && reason[1] <= 'z') {
      reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    }
    message += ": " + reason;
  }
  throw RegistryError(message);
}

}  // namespace

Status Backend::CommitBatch(std::string& firstName) {
  firstName.clear();
  return Status::Ok;
}

WriteBatch::WriteBatch(Backend& backend) : backend_(backend) { backend_.BeginBatch(); }

WriteBatch::~WriteBatch() {
  if (open_) backend_.CancelBatch();
}

void WriteBatch::Commit() {
  if (!open_) return;
  // Cleared before the back end is called: if the commit fails and raises, the destructor must not
  // cancel a batch that has already been ended.
  open_ = false;
  std::string firstName;
  if (backend_.CommitBatch(firstName) != Status::Ok) RaiseWriteFailure(backend_, firstName);
}

Registry::Registry(Backend& backend) : backend_(backend) {}

Status Backend::update(std::string_view path, std::span<const Value> values, std::size_t& firstUnwritten) {
  firstUnwritten = 0;
  Status status = Status::Ok;
  const std::unique_ptr<KeyHandle> key = open(path, true, status);
  // A back end that returns null but leaves the status at Ok must not pass for a success, so that
  // case becomes Failed.
  if (key == nullptr) return status == Status::Ok ? Status::Failed : status;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (status = key->set(values[i].name, values[i].type, values[i].data); status != Status::Ok) {
      firstUnwritten = i;
      return status;
    }
  }
  return Status::Ok;
}

bool Registry::OpenKey(std::string_view path, bool canCreate) {
  // The old key and any gathered writes go first, so a failed or throwing open leaves no key open
  // rather than the previous one.
  CloseKey();
  Status status = Status::Ok;
  key_ = backend_.open(path, canCreate, status);
  return key_ != nullptr;
}

void Registry::CloseKey() {
  key_.reset();
  gathering_ = false;
  batch_.clear();
}

void Registry::BeginWrites(std::string_view path) {
  CloseKey();
  gathering_ = true;
  batchPath_ = std::string(path);
}

void Registry::CommitWrites() {
  if (!gathering_) return;
  // The gathered state is emptied before the store is touched. If update fails, the writes are
  // gone and a new attempt starts again at BeginWrites.
  std::vector<Value> values = std::move(batch_);
  const std::string path = std::move(batchPath_);
  gathering_ = false;
  batch_.clear();
  // With nothing gathered the store is not called, so the key is not created either.
  if (values.empty()) return;
  std::size_t firstUnwritten = 0;
  if (backend_.update(path, values, firstUnwritten) != Status::Ok) {
    RaiseWriteFailure(backend_, values[std::min(firstUnwritten, values.size() - 1)].name);
  }
}

namespace {

// Without an open key every value is missing.
QueryResult Query(KeyHandle* key, std::string_view name, std::size_t capacity) {
  return key ? key->query(name, capacity) : QueryResult{};
}

// The callers ask with capacity 0, where MoreData is the usual answer for a value that holds data
// and Ok the answer for one without any.
bool Exists(const QueryResult& r) { return r.status == Status::Ok || r.status == Status::MoreData; }

}  // namespace

bool Registry::ValueExists(std::string_view name) { return Exists(Query(key_.get(), name, 0)); }

std::int64_t Registry::GetDataSize(std::string_view name) {
  const QueryResult r = Query(key_.get(), name, 0);
  return Exists(r) ? std::int64_t{r.size} : -1;
}

ValueType Registry::GetDataType(std::string_view name) {
  const QueryResult r = Query(key_.get(), name, 0);
  return Exists(r) ? r.type : kRegNone;
}

std::string Registry::ReadString(std::string_view name) {
  QueryResult r = Query(key_.get(), name, 0);
  if (r.status == Status::NotFound) return {};
  if (!Exists(r)) Raise("Failed to get data for", name);
  if (r.size == 0) return {};
  r = Query(key_.get(), name, r.size);
  // The size comes from the first query. If the value has grown since, this one answers MoreData
  // and the read raises instead of returning a cut text.
  if (r.status != Status::Ok) Raise("Failed to get data for", name);
  if (r.type != kRegSz && r.type != kRegExpandSz) Raise("Invalid data type for", name);
  const auto end = std::find(r.data.begin(), r.data.end(), std::uint8_t{0});
  return std::string(r.data.begin(), end);
}

std::int32_t Registry::ReadInteger(std::string_view name) {
  // Asked for four bytes: a value that does not fit them fails before its type is looked at, so a
  // text of five or more bytes is "Failed to get data" and a shorter one "Invalid data type".
  const QueryResult r = Query(key_.get(), name, 4);
  if (r.status != Status::Ok) Raise("Failed to get data for", name);
  if (r.type != kRegDword) Raise("Invalid data type for", name);
  if (r.data.size() < 4) Raise("Failed to get data for", name);
  // The lowest byte comes first: 2a 01 00 00 gives 0x12a, which is 298, and ff ff ff ff gives -1.
  const std::uint32_t v = std::uint32_t{r.data[0]} | std::uint32_t{r.data[1]} << 8 |
                          std::uint32_t{r.data[2]} << 16 | std::uint32_t{r.data[3]} << 24;
  return static_cast<std::int32_t>(v);
}

bool Registry::ReadBool(std::string_view name) { return ReadInteger(name) != 0; }

void Registry::Put(std::string_view name, ValueType type, std::span<const std::uint8_t> data) {
  // Tested before key_, because BeginWrites closes the key and gathering works without one.
  if (gathering_) {
    batch_.push_back({std::string(name), type, {data.begin(), data.end()}});
    return;
  }
  // No back-end call has failed here, so its reason is not asked for; it could only speak of an
  // earlier failure.
  if (key_ == nullptr) Raise("Failed to set data for", name);
  if (key_->set(name, type, data) != Status::Ok) RaiseWriteFailure(backend_, name);
}

void Registry::WriteString(std::string_view name, std::string_view value) {
  std::vector<std::uint8_t> data(value.begin(), value.end());
  data.push_back(0);
  Put(name, kRegSz, data);
}

void Registry::WriteInteger(std::string_view name, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  const std::array<std::uint8_t, 4> data = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                            static_cast<std::uint8_t>(v >> 16),
                                            static_cast<std::uint8_t>(v >> 24)};
  Put(name, kRegDword, data);
}

void Registry::WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }

}  // namespace brisolet::registry
