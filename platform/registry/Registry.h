#pragma once
// The registry layer: a typed key/value store with the semantics of the Windows registry class the
// program was designed on. `Registry` holds the typed rules (what a text, an integer and a boolean
// are, and the three messages); a `Backend` holds the values. On Linux the back end is the settings
// file (`FileBackend`); a Windows registry back end can stand beside it without touching design/.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brisolet::registry {

// Value types, numbered as the Windows registry numbers them. A type the program does not know is
// kept as its number.
using ValueType = std::uint32_t;
inline constexpr ValueType kRegNone = 0;
inline constexpr ValueType kRegSz = 1;
inline constexpr ValueType kRegExpandSz = 2;
inline constexpr ValueType kRegBinary = 3;
inline constexpr ValueType kRegDword = 4;
inline constexpr ValueType kRegMultiSz = 7;
inline constexpr ValueType kRegQword = 11;

// Outcome of a back-end call, as the Windows registry API reports it.
enum class Status {
  Ok,
  NotFound,      // no such key or value
  AccessDenied,  // the key cannot be opened with full access, or a write is refused
  MoreData,      // the value's data does not fit the buffer offered
  Failed,        // anything else (an I/O error, a full disk)
};

// Raised by `Registry` with the class library's messages, and by a back end whose store is damaged
// (a settings file that does not parse), with a message naming the file and the line.
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A named value with its type and data bytes.
struct Value {
  std::string name;  // "" is the key's default value
  ValueType type = kRegNone;
  std::vector<std::uint8_t> data;
  friend bool operator==(const Value&, const Value&) = default;
};

struct QueryResult {
  Status status = Status::NotFound;
  ValueType type = kRegNone;
  std::uint32_t size = 0;          // the value's full data size, also when status is MoreData
  std::vector<std::uint8_t> data;  // the data when status is Ok
};

// One open key of a back end; closing is destroying it.
class KeyHandle {
 public:
  virtual ~KeyHandle() = default;
  // Reads a value into a buffer of `capacity` bytes, as RegQueryValueEx does: NotFound when the
  // value is missing; MoreData, with its type and full size, when the data does not fit.
  virtual QueryResult query(std::string_view name, std::size_t capacity) = 0;
  // Replaces the value, type included, creating it when it is missing.
  virtual Status set(std::string_view name, ValueType type, std::span<const std::uint8_t> data) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Opens `path` (for example "Software\\Quorvel\\Avi") under the current user's root with full
  // access; with `create`, makes the key when it is missing. Returns null and sets `status` when the
  // key cannot be opened. Throws RegistryError when the store itself is damaged.
  virtual std::unique_ptr<KeyHandle> open(std::string_view path, bool create, Status& status) = 0;

  // Writes `values`, in their order, into the key `path`, made when missing, as one change of the
  // store where the store can make one: then a reader sees all of them or none, and a failure
  // writes none. Returns Ok, or the failure with `firstUnwritten` set to the index of the first
  // value not written. This default opens the key with `create` and sets the values one by one,
  // stopping at the first that fails (the values before it stay written), which is all the Windows
  // registry offers.
  virtual Status update(std::string_view path, std::span<const Value> values, std::size_t& firstUnwritten);

  // A batch: every change made between BeginBatch and CommitBatch, through any key or update, is
  // one change of the store where the store can make one. The changes are held (each call answers
  // at once, and reads still see the store as it was) and CommitBatch makes them all or none;
  // CancelBatch drops them. CommitBatch returns Ok, or the failure with `firstName` set to the name
  // of the first value held, which the message names. A batch begun inside another one is part of
  // it: its commit and its cancel only end it, and the outer batch's commit or cancel decides for
  // all. This default holds nothing: every change is made when it is asked for, and CommitBatch and
  // CancelBatch have nothing left to do (the Windows registry writes value by value).
  virtual void BeginBatch() {}
  virtual Status CommitBatch(std::string& firstName);
  virtual void CancelBatch() {}

  // Why the last change that failed failed, in words ("the settings file ... would be larger than
  // 64 MB", "No space left on device"), or empty when the back end has nothing to add to its Status.
  virtual std::string FailureReason() const { return {}; }
};

// One batch of a back end (Backend::BeginBatch) for the life of this object: Commit makes its changes
// or raises "Failed to set data for '%s'" with the first value held; a batch not committed is
// dropped when this goes.
class WriteBatch {
 public:
  explicit WriteBatch(Backend& backend);
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  void Commit();

 private:
  Backend& backend_;
  bool open_ = true;
};

// The registry class: one key open at a time, typed reads and writes.
class Registry {
 public:
  explicit Registry(Backend& backend);

  // False when the key cannot be opened (missing without `canCreate`, or full access refused).
  bool OpenKey(std::string_view path, bool canCreate);
  void CloseKey();

  bool ValueExists(std::string_view name);
  // The data size in bytes, or -1 when the value does not exist.
  std::int64_t GetDataSize(std::string_view name);
  // The value's type; kRegNone when it does not exist.
  ValueType GetDataType(std::string_view name);

  // A missing value (or one without data) is the empty text. REG_SZ and REG_EXPAND_SZ are texts, any
  // other type raises "Invalid data type for '%s'". The text ends at its first zero byte.
  std::string ReadString(std::string_view name);
  // The value must exist and fit four bytes ("Failed to get data for '%s'") and be REG_DWORD
  // ("Invalid data type for '%s'").
  std::int32_t ReadInteger(std::string_view name);
  // An integer; non-zero is true.
  bool ReadBool(std::string_view name);

  // Every write replaces the value whatever it held; a refused write, or a write without an open key,
  // raises "Failed to set data for '%s'", followed by ": " and the back end's reason when it gives
  // one (Backend::FailureReason). Texts are REG_SZ with a terminating zero byte.
  //
  // Between BeginWrites and CommitWrites the writes are gathered instead, for the key `path` (no key
  // need be open), and CommitWrites makes them in one change of the store (Backend::update),
  // raising "Failed to set data for '%s'" with the first value that could not be written.
  // CloseKey and OpenKey drop writes not committed.
  void WriteString(std::string_view name, std::string_view value);
  void WriteInteger(std::string_view name, std::int32_t value);
  void WriteBool(std::string_view name, bool value);  // 1 or 0

  void BeginWrites(std::string_view path);
  void CommitWrites();

 private:
  void Put(std::string_view name, ValueType type, std::span<const std::uint8_t> data);

  Backend& backend_;
  std::unique_ptr<KeyHandle> key_;
  bool gathering_ = false;
  std::string batchPath_;
  std::vector<Value> batch_;
};

// The back end this platform uses: on Linux the settings file of the current user
// ($XDG_CONFIG_HOME/brisolet/user.reg, or ~/.config/brisolet/user.reg).
std::unique_ptr<Backend> MakeDefaultBackend();

}  // namespace brisolet::registry
