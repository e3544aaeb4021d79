#include "design/SettingsStore.h"

#include <memory>

namespace brisolet::design {

void SettingsStore::ReadDesigner(SaverSettings& s, const TextSink& setPlayerFileName) const {
  // The key closes when `reg` goes out of scope, also when a read raises.
  registry::Registry reg(backend_);
  if (!reg.OpenKey(kSettingsKey, false)) return;

  s.FileName = reg.ReadString("FileName");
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
  s.ImageFile = reg.ReadString("ImageFile");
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

  c.FileName = reg.ReadString("FileName");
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
  c.ImageFile = reg.ReadString("ImageFile");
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
  registry::Registry reg(backend_);
  // Not tested on purpose: when the key could not be opened or created, the first write raises
  // "Failed to set data for 'FileName'", which is the message the user sees.
  reg.OpenKey(kSettingsKey, true);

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
  reg.CloseKey();
}

}  // namespace brisolet::design
