/*
 * Loads and saves the options through a Registry opened on backend_, treating stored data as
 * untrusted input: each value is checked for type and range before it replaces a member. Load
 * resets only the mouse threshold beforehand, so the other members keep what they held when their
 * value is missing or unusable. Save writes the members as they stand, without these checks.
 */
#include "platform/framework/ScrSettings.h"

namespace brisolet::platform {

namespace {
constexpr std::string_view kMouseThresholdIndex = "MouseThresholdIndex";
constexpr std::string_view kPasswordDelay = "PasswordDelay";
constexpr std::string_view kPasswordDelayIndex = "PasswordDelayIndex";
constexpr std::string_view kDisableActiveConfig = "DisableActiveConfig";
constexpr std::string_view kMute = "MuteSound";
constexpr std::string_view kCorners = "Corners";

// Checks type and size before reading, and leaves `value` alone on failure, so callers must test
// the result before using it.
bool ReadDword(registry::Registry& reg, std::string_view name, std::int32_t& value) {
  if (reg.GetDataType(name) != registry::kRegDword || reg.GetDataSize(name) != 4) return false;
  value = reg.ReadInteger(name);
  return true;
}

// Exactly four letters, upper case only: "Y--N" passes, "y--N" and "Y-" do not.
bool IsCorners(const std::string& text) {
  if (text.size() != 4) return false;
  for (char c : text)
    if (c != '-' && c != 'Y' && c != 'N') return false;
  return true;
}
}  // namespace

TCornerUse TScrSettings::Corner(TCorner corner) const {
  const auto i = static_cast<std::size_t>(corner);
  // A string too short for this corner reads as None instead of being indexed past its end.
  return i < Corners.size() ? static_cast<TCornerUse>(Corners[i]) : TCornerUse::None;
}

void TScrSettings::SetCorner(TCorner corner, TCornerUse use) {
  // Brings the string to four letters so that the index below is valid: "Y" with BottomLeft set to
  // Never becomes "Y--N".
  Corners.resize(4, '-');
  Corners[static_cast<std::size_t>(corner)] = static_cast<char>(use);
}

std::optional<int> MouseThresholdPixels(TMouseThreshold threshold) {
  switch (threshold) {
    case mtHigh:
      return 5;
    case mtNormal:
      return 25;
    case mtLow:
      return 100;
    case mtIgnore:
      break;
  }
  // Reached by mtIgnore and by any number outside the enumeration, so both mean no movement limit.
  return std::nullopt;
}

void TScrSettings::Load() {
  registry::Registry reg(backend_);
  // Set before the key is opened, so a missing key also gives Normal, even on an object that held
  // another threshold.
  MouseThreshold = mtNormal;
  if (!reg.OpenKey(kScreenSaversKey, false)) return;
  if (reg.GetDataType(kMouseThresholdIndex) == registry::kRegDword &&
      reg.GetDataSize(kMouseThresholdIndex) == 4) {
    const std::int32_t index = reg.ReadInteger(kMouseThresholdIndex);
    // The range is tested on the signed integer, before the cast to an 8-bit enumeration could
    // turn 256 into 0, which is mtHigh.
    if (index >= mtHigh && index <= mtIgnore) MouseThreshold = static_cast<TMouseThreshold>(index);
  }
  std::int32_t value = 0;
  if (ReadDword(reg, kPasswordDelay, value) && value >= 0) PasswordDelay = value;
  if (ReadDword(reg, kPasswordDelayIndex, value) && (value == 0 || value == 1)) PasswordDelayIndex = value;
  if (ReadDword(reg, kDisableActiveConfig, value)) DisableActiveConfig = value != 0;
  if (ReadDword(reg, kMute, value)) Mute = value != 0;
  const auto type = reg.GetDataType(kCorners);
  if (type == registry::kRegSz || type == registry::kRegExpandSz) {
    std::string corners = reg.ReadString(kCorners);
    if (IsCorners(corners)) Corners = std::move(corners);
  }
  reg.CloseKey();
}

void TScrSettings::Save() const {
  registry::Registry reg(backend_);
  if (!reg.OpenKey(kScreenSaversKey, true))
    throw registry::RegistryError("Failed to set data for 'MouseThresholdIndex'");
  reg.WriteInteger(kMouseThresholdIndex, MouseThreshold);
  reg.WriteInteger(kPasswordDelay, PasswordDelay);
  reg.WriteInteger(kPasswordDelayIndex, PasswordDelayIndex);
  reg.WriteBool(kDisableActiveConfig, DisableActiveConfig);
  reg.WriteBool(kMute, Mute);
  reg.WriteString(kCorners, Corners);
  reg.CloseKey();
}

}  // namespace brisolet::platform
