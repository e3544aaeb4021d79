#pragma once
// The screen-saver framework's modes. A framework form declares with `Purpose` (TScrBase.h) which
// of them it serves; the controller (ScrControl.h) files forms by it and presents the form of the
// mode the command line asks for.

#include <cstdint>

namespace brisolet::platform {

enum TScrMode : std::uint8_t {
  smSaver = 0,     // the full-screen saver
  smSFull = 1,     // a dedicated full-screen form (looked for before smSaver)
  smSPreview = 2,  // the small preview in a host's monitor picture
  smSPConfig = 3,  // the preview inside the configuration dialog's monitor picture
  smSPMain = 4,    // a dedicated host preview form (looked for before smSPreview)
  smConfig = 5,    // the configuration dialog
  smCRegular = 6,  // a dedicated configuration dialog (looked for before smConfig)
  smCActive = 7,
  smAbout = 8,
  smSettings = 9,  // never filed
  smPasswordChange = 10,
  smPasswordVerify = 11,
  smNone = 12,  // never filed; the Purpose of a form that declares none
};

inline constexpr int kScrModeCount = 13;

}  // namespace brisolet::platform
