#pragma once
// The framework's own screen-saver options, kept once for every screen saver of the user under
// "Software\Microsoft\Windows\CurrentVersion\Screen Savers" in the same registry (settings file) as
// the design. For now it holds the mouse sensitivity the saver is closed by; the designer's General
// page extends it.
//
// Stored value: "MouseThresholdIndex", a DWORD: 0 High, 1 Normal, 2 Low, 3 Ignore mouse movement
// (the order of the General page's list). A missing key or value, a value of another type or an
// index out of range counts as Normal.
//
// The pointer has to move more than MouseThresholdPixels() in either direction from where it was when
// the saver appeared before the movement ends the saver: High 5, Normal 25, Low 100 pixels;
// "Ignore mouse movement" never ends it by movement (buttons and keys still do).
//
// The designer's General page edits the rest, which on this platform the host (the X screen saver)
// acts on, so the program only keeps and shows them: "PasswordDelay" (DWORD, seconds before a
// password is asked for), "PasswordDelayIndex" (DWORD, the unit the page shows it in: 0 seconds,
// 1 minutes), "DisableActiveConfig" and "MuteSound" (DWORD 0 or 1), and "Corners" (text, four
// letters for the top-left, top-right, bottom-right and bottom-left corners: "-" nothing, "Y" start
// the saver at once, "N" never start it). Each one missing, of another type or out of range keeps
// the value it had.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/Registry.h"

namespace brisolet::platform {

inline constexpr std::string_view kScreenSaversKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";

enum TMouseThreshold : std::uint8_t { mtHigh = 0, mtNormal = 1, mtLow = 2, mtIgnore = 3 };

// One hot corner, by the letter stored for it.
enum class TCornerUse : char { None = '-', Now = 'Y', Never = 'N' };
// The corners in the order of their letters.
enum class TCorner { TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3 };

// Pixels, or nothing when movement is ignored.
std::optional<int> MouseThresholdPixels(TMouseThreshold threshold);

class TScrSettings {
 public:
  explicit TScrSettings(registry::Backend& backend) : backend_(backend) {}

  // Reads the stored options over the current values (see above for what is missing). A damaged
  // settings file raises registry::RegistryError.
  void Load();
  // Writes them, creating the key; a refused write raises registry::RegistryError.
  void Save() const;

  TMouseThreshold MouseThreshold = mtNormal;
  std::int32_t PasswordDelay = 60;      // seconds
  std::int32_t PasswordDelayIndex = 1;  // the unit the General page shows: 0 seconds, 1 minutes
  bool DisableActiveConfig = true;
  bool Mute = false;
  std::string Corners = "----";

  TCornerUse Corner(TCorner corner) const;
  void SetCorner(TCorner corner, TCornerUse use);

 private:
  registry::Backend& backend_;
};

}  // namespace brisolet::platform
