#pragma once
// The design record: which video or image the saver shows, at what size and anchor, and how it
// moves. The field names are the names of the registry values that store them (SettingsStore.h),
// so a field and its value are found by the same word.

#include <cstdint>
#include <string>

namespace brisolet::design {

// The designer's working copy. It starts with the designer's defaults, before anything is read; a
// missing settings key leaves it so. Nothing here is range-checked: values from the store or a
// design file reach it as they are.
struct SaverSettings {
  std::string FileName;              // full path of the AVI video; empty for none
  std::int32_t Vsize = 240;          // height of the video on the screen, pixels
  std::int32_t Hsize = 320;          // width of the video on the screen, pixels
  std::int32_t Pos = 3;              // anchor code (3: centre)
  std::int32_t Effect = 0;           // effect code (0: none)
  std::int32_t EffectSpeed = 100;    // interval of the effect timer, milliseconds
  std::int32_t HstepF = 1;           // floating motion, pixels per tick across
  std::int32_t VstepF = 1;           // floating motion, pixels per tick down
  std::int32_t CircleCenterNo = 1;   // turns the spiral takes to reach the centre
  std::int32_t DiaMeter = 50;        // horizontal orbit size, pixels of the 214 x 160 preview
  std::int32_t DiaMeter1 = 50;       // vertical orbit size, same units
  bool CircleCenterEnabled = false;  // the orbit spirals into the centre
  bool ElipseEnabled = false;        // the two orbit sizes may differ
  bool VideoImage = true;            // true: the saver shows the video; false: the image
  std::string ImageFile;             // full path of the BMP image; empty for none
  std::int32_t ImageWidth = 0;       // width at which the image is shown, pixels
  std::int32_t ImageHeight = 0;      // height at which the image is shown, pixels

  friend bool operator==(const SaverSettings&, const SaverSettings&) = default;
};

// The saver window's own copy. It starts all zero (empty texts, zero integers, false booleans); a
// store with no key at all gives it the designer's defaults instead (SettingsStore::ReadSaver). The
// saver never reads
// ElipseEnabled, and EffectSpeed is not kept here: the saver's read hands it straight to the
// intervals of its two timers (SettingsStore::ReadSaver).
struct SaverCopy {
  std::string FileName;
  std::int32_t Vsize = 0;
  std::int32_t Hsize = 0;
  std::int32_t Pos = 0;
  std::int32_t Effect = 0;
  std::int32_t HstepF = 0;
  std::int32_t VstepF = 0;
  std::int32_t CircleCenterNo = 0;
  std::int32_t DiaMeter = 0;
  std::int32_t DiaMeter1 = 0;
  bool CircleCenterEnabled = false;
  bool VideoImage = false;
  std::string ImageFile;
  std::int32_t ImageWidth = 0;
  std::int32_t ImageHeight = 0;

  friend bool operator==(const SaverCopy&, const SaverCopy&) = default;
};

// The saver's copy of a design: every field but ElipseEnabled and EffectSpeed.
inline SaverCopy SaverCopyOf(const SaverSettings& s) {
  SaverCopy c;
  c.FileName = s.FileName;
  c.Vsize = s.Vsize;
  c.Hsize = s.Hsize;
  c.Pos = s.Pos;
  c.Effect = s.Effect;
  c.HstepF = s.HstepF;
  c.VstepF = s.VstepF;
  c.CircleCenterNo = s.CircleCenterNo;
  c.DiaMeter = s.DiaMeter;
  c.DiaMeter1 = s.DiaMeter1;
  c.CircleCenterEnabled = s.CircleCenterEnabled;
  c.VideoImage = s.VideoImage;
  c.ImageFile = s.ImageFile;
  c.ImageWidth = s.ImageWidth;
  c.ImageHeight = s.ImageHeight;
  return c;
}

}  // namespace brisolet::design
