#pragma once
// The design record: which video or image the saver shows, at what size and anchor, and how it
// moves. The field names are the names of the registry values that store them (SettingsStore.h),
// so a field and its value are found by the same word.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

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
  // Values beyond the first seventeen (kAddedValues); each default shows the design as before.
  std::int32_t Screens = 0;  // which monitors show the design (0: the primary, 1: each, 2: one across all)
  std::int32_t Fit = 0;      // the size shown (0: stored, 1: whole screen keeping the shape, 2: fill, 3: own)
  std::string Folder;        // a folder whose files are shown in turn; empty: FileName or ImageFile alone
  std::int32_t Order = 0;    // the folder's order (0: by name, 1: shuffled)
  std::int32_t PictureSeconds = 10;  // how long each picture of the folder is shown, seconds
  bool RandomStart = false;          // one video starts at a random time, a folder at a random file

  friend bool operator==(const SaverSettings&, const SaverSettings&) = default;
};

// The saver window's own copy. It starts all zero (empty texts, zero integers, false booleans; the
// added values at their defaults, which a store without them gives); a store with no key at all
// gives it the designer's defaults instead (SettingsStore::ReadSaver). The saver never reads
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
  std::int32_t Screens = 0;
  std::int32_t Fit = 0;
  std::string Folder;
  std::int32_t Order = 0;
  std::int32_t PictureSeconds = 10;
  bool RandomStart = false;

  friend bool operator==(const SaverCopy&, const SaverCopy&) = default;
};

// --- the stored values ---------------------------------------------------------------------------

// A field of a record, by its type: a text (always a file name), an integer or a boolean.
template <typename Record>
using FieldOf = std::variant<std::string Record::*, std::int32_t Record::*, bool Record::*>;

// One value of the design as the store and a design file hold it. Its type is its field's type;
// its default is the field's initial value in SaverSettings.
struct LineValue {
  std::string_view name;  // the registry value's name, which is also the field's
  std::size_t line;       // its line in a design file
  FieldOf<SaverSettings> field;
  // The same field in the saver's copy; none for the two values the saver does not keep.
  std::variant<std::monostate, std::string SaverCopy::*, std::int32_t SaverCopy::*, bool SaverCopy::*> copy;
  std::size_t writeOrder;  // its place in a write of the store
  std::size_t saverOrder;  // its place in the saver's read of the store; 0: the saver never reads it
};

// The values of a design, one per field, in the order of their design-file lines, which is also the
// order in which the designer reads them from the store. A write of the store puts ImageFile before
// VideoImage; the saver reads in an order of its own, and reads EffectSpeed twice, once for each of
// its timers. A value added to the design later is stored beside these, under the same key and as a
// "Name=value" line after the eighteenth that is written only when the value is not at its default:
// it belongs in kAddedValues below, taken after this table, so that these lines and orders stay as
// they are and a file without the new values keeps its bytes.
// clang-format off
inline constexpr std::array<LineValue, 17> kLineValues = {{
    // name                 line working copy                         saver's copy                     write saver
    {"FileName",            1,  &SaverSettings::FileName,            &SaverCopy::FileName,            1,  1},
    {"Vsize",               2,  &SaverSettings::Vsize,               &SaverCopy::Vsize,               2,  2},
    {"Hsize",               3,  &SaverSettings::Hsize,               &SaverCopy::Hsize,               3,  3},
    {"Pos",                 4,  &SaverSettings::Pos,                 &SaverCopy::Pos,                 4,  4},
    {"Effect",              5,  &SaverSettings::Effect,              &SaverCopy::Effect,              5,  5},
    {"EffectSpeed",         6,  &SaverSettings::EffectSpeed,         {},                              6,  6},
    {"HstepF",              7,  &SaverSettings::HstepF,              &SaverCopy::HstepF,              7,  7},
    {"VstepF",              8,  &SaverSettings::VstepF,              &SaverCopy::VstepF,              8,  8},
    {"CircleCenterNo",      9,  &SaverSettings::CircleCenterNo,      &SaverCopy::CircleCenterNo,      9,  15},
    {"DiaMeter",            10, &SaverSettings::DiaMeter,            &SaverCopy::DiaMeter,            10, 13},
    {"DiaMeter1",           11, &SaverSettings::DiaMeter1,           &SaverCopy::DiaMeter1,           11, 14},
    {"CircleCenterEnabled", 12, &SaverSettings::CircleCenterEnabled, &SaverCopy::CircleCenterEnabled, 12, 16},
    {"ElipseEnabled",       13, &SaverSettings::ElipseEnabled,       {},                              13, 0},
    {"VideoImage",          14, &SaverSettings::VideoImage,          &SaverCopy::VideoImage,          15, 11},
    {"ImageFile",           15, &SaverSettings::ImageFile,           &SaverCopy::ImageFile,           14, 12},
    {"ImageWidth",          16, &SaverSettings::ImageWidth,          &SaverCopy::ImageWidth,          16, 9},
    {"ImageHeight",         17, &SaverSettings::ImageHeight,         &SaverCopy::ImageHeight,         17, 10},
}};
// clang-format on

namespace detail {

// The entries of kLineValues in the order of the places `order` gives them, those at place 0 left
// out. Places that are not 1, 2, 3, ... without a gap or a repeat do not compile.
template <std::size_t LineValue::*order>
consteval auto InOrder() {
  constexpr std::size_t count = [] {
    std::size_t n = 0;
    for (const LineValue& v : kLineValues) n += v.*order != 0 ? 1 : 0;
    return n;
  }();
  std::array<const LineValue*, count> sorted{};
  for (const LineValue& v : kLineValues) {
    if (v.*order == 0) continue;
    if (v.*order > count || sorted[v.*order - 1] != nullptr) throw "a place is out of range or taken twice";
    sorted[v.*order - 1] = &v;
  }
  return sorted;
}

// True when the table is whole: lines 1 to 17 in turn, each field and each name once, and each copy
// field of its value's type.
consteval bool LineValuesAreWhole() {
  for (std::size_t i = 0; i < kLineValues.size(); ++i) {
    const LineValue& v = kLineValues[i];
    if (v.line != i + 1) return false;
    if (v.copy.index() != 0 && v.copy.index() != v.field.index() + 1) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (kLineValues[j].name == v.name || kLineValues[j].field == v.field) return false;
      if (v.copy.index() != 0 && kLineValues[j].copy == v.copy) return false;
    }
  }
  return true;
}

}  // namespace detail

static_assert(detail::LineValuesAreWhole());

// The order of a write of the store, and of the saver's read of it.
inline constexpr auto kWriteOrder = detail::InOrder<&LineValue::writeOrder>();
inline constexpr auto kSaverReadOrder = detail::InOrder<&LineValue::saverOrder>();

// --- the values added beyond the first seventeen ------------------------------------------------

// One value that programs knowing only the seventeen neither read nor write. Each has a default that
// shows the design as the seventeen alone do, and is kept so that a store or a design file without
// it reads as that default:
// - in the store, a value under the same key, read after the seventeen; missing, it is its default,
//   without a message (a store older than the value is not damaged); of the wrong type it raises
//   "Invalid data type for '<name>'" as any value does, and an integer or boolean outside its range
//   raises "Invalid value for '<name>'". A write stores it when it is not at its default, or when
//   the store holds it already (so that a choice taken back reaches the store); a design that uses
//   none of them is stored as before, seventeen values.
// - in a design file, a line "<name>=<value>" after the eighteenth, written only when the value is
//   not at its default, in the order of this table; the reader takes these lines in any order,
//   ignores a name it does not know, and fails on a known name whose value does not convert or is
//   out of range.
// Integers are written and read as the integer lines are, booleans as "true" or "false" (in the
// store 1 or 0). Adding a value takes its field in SaverSettings (its initial value is the
// default), its field in SaverCopy when the saver uses it, and one row here.
struct AddedValue {
  std::string_view name;  // the registry value's name, also the field's and the design-file line's
  FieldOf<SaverSettings> field;
  std::variant<std::monostate, std::string SaverCopy::*, std::int32_t SaverCopy::*, bool SaverCopy::*> copy;
  // The range an integer takes, ends included; booleans take 0 and 1, texts any text.
  std::int32_t least = 0;
  std::int32_t most = 0;
};

// The longest time a picture of a folder is shown: a day. The saver's timers count milliseconds in
// 32 bits, which this keeps far from their end.
inline constexpr std::int32_t kLongestPictureSeconds = 86400;

// clang-format off
inline constexpr std::array<AddedValue, 6> kAddedValues = {{
    // name            working copy                   saver's copy                range
    {"Screens",        &SaverSettings::Screens,        &SaverCopy::Screens,        0, 2},
    {"Fit",            &SaverSettings::Fit,            &SaverCopy::Fit,            0, 3},
    {"Folder",         &SaverSettings::Folder,         &SaverCopy::Folder},
    {"Order",          &SaverSettings::Order,          &SaverCopy::Order,          0, 1},
    {"PictureSeconds", &SaverSettings::PictureSeconds, &SaverCopy::PictureSeconds, 1, kLongestPictureSeconds},
    {"RandomStart",    &SaverSettings::RandomStart,    &SaverCopy::RandomStart},
}};
// clang-format on

namespace detail {

// True when every added value has a name and a field of its own, none of the seventeen's, and a
// copy field of its type; and an integer's range holds its default.
consteval bool AddedValuesAreWhole() {
  for (std::size_t i = 0; i < kAddedValues.size(); ++i) {
    const AddedValue& v = kAddedValues[i];
    if (v.name.empty() || v.name.find('=') != std::string_view::npos) return false;
    if (v.copy.index() != 0 && v.copy.index() != v.field.index() + 1) return false;
    if (v.least > v.most) return false;
    for (const LineValue& old : kLineValues) {
      if (old.name == v.name || old.field == v.field) return false;
      if (v.copy.index() != 0 && old.copy == v.copy) return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (kAddedValues[j].name == v.name || kAddedValues[j].field == v.field) return false;
      if (v.copy.index() != 0 && kAddedValues[j].copy == v.copy) return false;
    }
  }
  return true;
}

}  // namespace detail

static_assert(detail::AddedValuesAreWhole());

// True when an integer `value` is in the range of `v` (a boolean's range is 0 and 1).
constexpr bool InAddedRange(const AddedValue& v, std::int32_t value) {
  if (std::holds_alternative<bool SaverSettings::*>(v.field)) return value == 0 || value == 1;
  return value >= v.least && value <= v.most;
}

// True when the design holds the added value `v` at its default.
inline bool AtDefault(const SaverSettings& s, const AddedValue& v) {
  static const SaverSettings defaults;
  return std::visit([&](auto field) { return s.*field == defaults.*field; }, v.field);
}

// The saver's copy of a design: every field but ElipseEnabled and EffectSpeed.
inline SaverCopy SaverCopyOf(const SaverSettings& s) {
  SaverCopy c;
  const auto copy = [&](const auto& v) {
    std::visit(
        [&]<typename T>(T SaverSettings::*field) {
          if (const auto to = std::get_if<T SaverCopy::*>(&v.copy)) c.*(*to) = s.*field;
        },
        v.field);
  };
  for (const LineValue& v : kLineValues) copy(v);
  for (const AddedValue& v : kAddedValues) copy(v);
  return c;
}

}  // namespace brisolet::design
