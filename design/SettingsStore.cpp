#include "design/SettingsStore.h"

#include <memory>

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

}  // namespace

void SettingsStore::ReadDesigner(SaverSettings& s, const TextSink& setPlayerFileName) const {
  // The key closes when `reg` goes out of scope, also when a read raises.
  registry::Registry reg(backend_);
  if (!reg.OpenKey(kSettingsKey, false)) return;

  s.FileName = FileNameValue(reg, "FileName");
  if (setPlayerFileName) setPlayerFileName(s.FileName);
  s.Vsize = reg.ReadInteger("Vsize");
  s.Hsize = reg.ReadInteger("Hsize");
  s.Pos = reg.ReadInteger("Pos");
  s.Effect = reg.ReadInteger("Effect");
  s.EffectSpeed = reg.ReadInteger("EffectSpeed");
  s.HstepF = reg.ReadInteger("HstepF");
  s.VstepF = reg.ReadInteger("VstepF");
  s.CircleCenterNo = reg.ReadInteger("CircleCenterNo");
  s.DiaMeter = reg.ReadInteger("DiaMeter");
  s.DiaMeter1 = reg.ReadInteger("DiaMeter1");
  s.CircleCenterEnabled = reg.ReadBool("CircleCenterEnabled");
  s.ElipseEnabled = reg.ReadBool("ElipseEnabled");
  s.VideoImage = reg.ReadBool("VideoImage");
  s.ImageFile = FileNameValue(reg, "ImageFile");
  s.ImageWidth = reg.ReadInteger("ImageWidth");
  s.ImageHeight = reg.ReadInteger("ImageHeight");
  reg.CloseKey();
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

  c.FileName = FileNameValue(reg, "FileName");
  c.Vsize = reg.ReadInteger("Vsize");
  c.Hsize = reg.ReadInteger("Hsize");
  c.Pos = reg.ReadInteger("Pos");
  c.Effect = reg.ReadInteger("Effect");
  // Two reads of the same value, one per timer, each handed over before the next read.
  const std::int32_t videoInterval = reg.ReadInteger("EffectSpeed");
  if (setVideoTimerInterval) setVideoTimerInterval(videoInterval);
  const std::int32_t imageInterval = reg.ReadInteger("EffectSpeed");
  if (setImageTimerInterval) setImageTimerInterval(imageInterval);
  c.HstepF = reg.ReadInteger("HstepF");
  c.VstepF = reg.ReadInteger("VstepF");
  c.ImageWidth = reg.ReadInteger("ImageWidth");
  c.ImageHeight = reg.ReadInteger("ImageHeight");
  c.VideoImage = reg.ReadBool("VideoImage");
  c.ImageFile = FileNameValue(reg, "ImageFile");
  c.DiaMeter = reg.ReadInteger("DiaMeter");
  c.DiaMeter1 = reg.ReadInteger("DiaMeter1");
  c.CircleCenterNo = reg.ReadInteger("CircleCenterNo");
  c.CircleCenterEnabled = reg.ReadBool("CircleCenterEnabled");
  reg.CloseKey();
}

bool SettingsStore::KeyExists() const {
  registry::Status status = registry::Status::Ok;
  const std::unique_ptr<registry::KeyHandle> key = backend_.open(kSettingsKey, false, status);
  return key != nullptr || status != registry::Status::NotFound;
}

void SettingsStore::Write(const SaverSettings& s, std::string_view playerFileName) const {
  CheckFileName(playerFileName, "FileName");
  CheckFileName(s.ImageFile, "ImageFile");
  registry::Registry reg(backend_);
  // The seventeen values are one change of the store, made by CommitWrites: the settings file is
  // read and replaced once, so it never holds half a design, and of two designers pressing OK at
  // once one whole design lands. When the key cannot be opened or made, or a value cannot be
  // written, the message names the first value not written ("Failed to set data for
  // 'FileName'" when nothing could be).
  reg.BeginWrites(kSettingsKey);

  reg.WriteString("FileName", playerFileName);
  reg.WriteInteger("Vsize", s.Vsize);
  reg.WriteInteger("Hsize", s.Hsize);
  reg.WriteInteger("Pos", s.Pos);
  reg.WriteInteger("Effect", s.Effect);
  reg.WriteInteger("EffectSpeed", s.EffectSpeed);
  reg.WriteInteger("HstepF", s.HstepF);
  reg.WriteInteger("VstepF", s.VstepF);
  reg.WriteInteger("CircleCenterNo", s.CircleCenterNo);
  reg.WriteInteger("DiaMeter", s.DiaMeter);
  reg.WriteInteger("DiaMeter1", s.DiaMeter1);
  reg.WriteBool("CircleCenterEnabled", s.CircleCenterEnabled);
  reg.WriteBool("ElipseEnabled", s.ElipseEnabled);
  reg.WriteString("ImageFile", s.ImageFile);
  reg.WriteBool("VideoImage", s.VideoImage);
  reg.WriteInteger("ImageWidth", s.ImageWidth);
  reg.WriteInteger("ImageHeight", s.ImageHeight);
  reg.CommitWrites();
}

}  // namespace brisolet::design
