#include "design/SettingsStore.h"

#include <array>
#include <memory>
#include <variant>

#include "platform/files/RegularFile.h"

namespace brisolet::design {

namespace {

// A file name read from the store: one longer than the system takes names no file, and a store
// someone else wrote may hold megabytes there.
std::string FileNameValue(registry::Registry& reg, std::string_view name) {
  std::string value = reg.ReadString(name);
  if (files::FileNameTooLong(value)) {
    throw registry::RegistryError("The file name in '" + std::string(name) +
                                  "' is too long: " + files::NameForMessage(value));
  }
  return value;
}

// A file name the store takes: a line break or a NUL byte in it would not survive a design file,
// and may only be a mistake.
void CheckFileName(std::string_view value, std::string_view name) {
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw registry::RegistryError("The file name in '" + std::string(name) +
                                  "' holds a line break or a NUL byte");
  }
  if (files::FileNameTooLong(value)) {
    throw registry::RegistryError("The file name in '" + std::string(name) +
                                  "' is too long: " + files::NameForMessage(value));
  }
}

// One value read from the store or written to it, by its field's type.
void ReadValue(registry::Registry& reg, std::string_view name, std::string& to) {
  to = FileNameValue(reg, name);
}
void ReadValue(registry::Registry& reg, std::string_view name, std::int32_t& to) {
  to = reg.ReadInteger(name);
}
void ReadValue(registry::Registry& reg, std::string_view name, bool& to) { to = reg.ReadBool(name); }

void WriteValue(registry::Registry& reg, std::string_view name, const std::string& value) {
  reg.WriteString(name, value);
}
void WriteValue(registry::Registry& reg, std::string_view name, std::int32_t value) {
  reg.WriteInteger(name, value);
}
void WriteValue(registry::Registry& reg, std::string_view name, bool value) { reg.WriteBool(name, value); }

// An added value: missing, it is its default (a store older than the value); there, it must be of
// its type and in its range.
void ReadAdded(registry::Registry& reg, const AddedValue& v, std::string& to) {
  static const SaverSettings defaults;
  to = reg.ValueExists(v.name) ? FileNameValue(reg, v.name)
                               : defaults.*std::get<std::string SaverSettings::*>(v.field);
}
std::int32_t ReadAddedInteger(registry::Registry& reg, const AddedValue& v, std::int32_t fallback) {
  if (!reg.ValueExists(v.name)) return fallback;
  const std::int32_t value = reg.ReadInteger(v.name);
  if (!InAddedRange(v, value))
    throw registry::RegistryError("Invalid value for '" + std::string(v.name) + "'");
  return value;
}
void ReadAdded(registry::Registry& reg, const AddedValue& v, std::int32_t& to) {
  static const SaverSettings defaults;
  to = ReadAddedInteger(reg, v, defaults.*std::get<std::int32_t SaverSettings::*>(v.field));
}
void ReadAdded(registry::Registry& reg, const AddedValue& v, bool& to) {
  static const SaverSettings defaults;
  to = ReadAddedInteger(reg, v, defaults.*std::get<bool SaverSettings::*>(v.field) ? 1 : 0) != 0;
}

constexpr FieldOf<SaverSettings> kFileName = &SaverSettings::FileName;
constexpr FieldOf<SaverSettings> kEffectSpeed = &SaverSettings::EffectSpeed;

}  // namespace

void SettingsStore::ReadDesigner(SaverSettings& s, const TextSink& setPlayerFileName) const {
  // The key closes when `reg` goes out of scope, also when a read raises.
  registry::Registry reg(backend_);
  if (!reg.OpenKey(kSettingsKey, false)) return;

  for (const LineValue& v : kLineValues) {
    std::visit([&](auto field) { ReadValue(reg, v.name, s.*field); }, v.field);
    // The player's name is set together with FileName, before the next value is read.
    if (v.field == kFileName && setPlayerFileName) setPlayerFileName(s.FileName);
  }
  for (const AddedValue& v : kAddedValues) {
    std::visit([&](auto field) { ReadAdded(reg, v, s.*field); }, v.field);
  }
  reg.CloseKey();
}

std::vector<SettingsStore::UnreadValue> SettingsStore::ReadDesignerReadable(
    SaverSettings& s, const TextSink& setPlayerFileName) const {
  std::vector<UnreadValue> unread;
  registry::Registry reg(backend_);
  if (!reg.OpenKey(kSettingsKey, false)) return unread;

  const SaverSettings defaults;
  for (const LineValue& v : kLineValues) {
    std::visit(
        [&](auto field) {
          try {
            ReadValue(reg, v.name, s.*field);
          } catch (const registry::RegistryError& error) {
            s.*field = defaults.*field;
            unread.push_back({std::string(v.name), error.what()});
          }
        },
        v.field);
    if (v.field == kFileName && setPlayerFileName) setPlayerFileName(s.FileName);
  }
  for (const AddedValue& v : kAddedValues) {
    std::visit(
        [&](auto field) {
          try {
            ReadAdded(reg, v, s.*field);
          } catch (const registry::RegistryError& error) {
            s.*field = defaults.*field;
            unread.push_back({std::string(v.name), error.what()});
          }
        },
        v.field);
  }
  reg.CloseKey();
  return unread;
}

void SettingsStore::ReadSaver(SaverCopy& c, const IntervalSink& setVideoTimerInterval,
                              const IntervalSink& setImageTimerInterval) const {
  registry::Registry reg(backend_);
  if (!reg.OpenKey(kSettingsKey, false)) {
    // A saver that nobody has configured yet shows what the designer would store for it, not an
    // image mode with no image name.
    if (!KeyExists()) {
      const SaverSettings firstRun;
      c = SaverCopyOf(firstRun);
      if (setVideoTimerInterval) setVideoTimerInterval(firstRun.EffectSpeed);
      if (setImageTimerInterval) setImageTimerInterval(firstRun.EffectSpeed);
    }
    return;
  }

  for (const LineValue* v : kSaverReadOrder) {
    if (v->field == kEffectSpeed) {
      // Two reads of the same value, one per timer, each handed over before the next read.
      const std::int32_t videoInterval = reg.ReadInteger(v->name);
      if (setVideoTimerInterval) setVideoTimerInterval(videoInterval);
      const std::int32_t imageInterval = reg.ReadInteger(v->name);
      if (setImageTimerInterval) setImageTimerInterval(imageInterval);
      continue;
    }
    std::visit(
        [&]<typename T>(T SaverSettings::*) {
          if (const auto field = std::get_if<T SaverCopy::*>(&v->copy)) ReadValue(reg, v->name, c.*(*field));
        },
        v->field);
  }
  for (const AddedValue& v : kAddedValues) {
    std::visit(
        [&]<typename T>(T SaverSettings::*) {
          if (const auto field = std::get_if<T SaverCopy::*>(&v.copy)) ReadAdded(reg, v, c.*(*field));
        },
        v.field);
  }
  reg.CloseKey();
}

bool SettingsStore::KeyExists() const {
  registry::Status status = registry::Status::Ok;
  const std::unique_ptr<registry::KeyHandle> key = backend_.open(kSettingsKey, false, status);
  return key != nullptr || status != registry::Status::NotFound;
}

void SettingsStore::Write(const SaverSettings& s, std::string_view playerFileName) const {
  // The video name stored is the player's.
  SaverSettings written = s;
  written.FileName = playerFileName;
  for (const LineValue& v : kLineValues) {
    if (const auto field = std::get_if<std::string SaverSettings::*>(&v.field)) {
      CheckFileName(written.*(*field), v.name);
    }
  }
  for (const AddedValue& v : kAddedValues) {
    if (const auto field = std::get_if<std::string SaverSettings::*>(&v.field)) {
      CheckFileName(written.*(*field), v.name);
    }
  }
  registry::Registry reg(backend_);
  // An added value at its default is written only over one the store holds: a design that uses
  // none of them is stored as the seventeen alone, and a choice taken back is stored all the same.
  std::array<bool, kAddedValues.size()> writeAdded{};
  bool askStore = false;
  for (std::size_t i = 0; i < kAddedValues.size(); ++i) {
    writeAdded[i] = !AtDefault(written, kAddedValues[i]);
    askStore = askStore || !writeAdded[i];
  }
  if (askStore && reg.OpenKey(kSettingsKey, false)) {
    for (std::size_t i = 0; i < kAddedValues.size(); ++i) {
      if (!writeAdded[i]) writeAdded[i] = reg.ValueExists(kAddedValues[i].name);
    }
  }
  // The design's values are one change of the store, made by CommitWrites: the settings file is
  // read and replaced once, so it never holds half a design, and of two designers pressing OK at
  // once one whole design lands. When the key cannot be opened or made, or a value cannot be
  // written, the message names the first value not written ("Failed to set data for
  // 'FileName'" when nothing could be).
  reg.BeginWrites(kSettingsKey);

  for (const LineValue* v : kWriteOrder) {
    std::visit([&](auto field) { WriteValue(reg, v->name, written.*field); }, v->field);
  }
  for (std::size_t i = 0; i < kAddedValues.size(); ++i) {
    const AddedValue& v = kAddedValues[i];
    if (writeAdded[i]) std::visit([&](auto field) { WriteValue(reg, v.name, written.*field); }, v.field);
  }
  reg.CommitWrites();
}

}  // namespace brisolet::design
