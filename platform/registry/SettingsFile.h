#pragma once
// The text of the settings file, in the registry editor's REGEDIT4 syntax:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Quorvel\Avi]
//   "FileName"="/home/ann/videos/fish.avi"
//   "Vsize"=dword:000000f0
//   "Odd"=hex(2):25,48,4f,4d,45,25,00
//
// Parsed, it is a list of key sections in file order, each with its value lines, comment lines and
// blank lines in order. Written back, every line that was read and not changed since is written as
// it was read, so keys, values and comments the program does not touch keep their place and their
// spelling; a changed or new value is written in the canonical form.
//
// The file keeps the text it was read from, and a key section that nothing has changed is only a
// place in that text (its lines are read again when asked for): so a file of a million keys costs
// little more than its own size, however many sections it has, and writing it back copies the
// untouched sections as they are.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

namespace brisolet::registry {

class SettingsFile {
 public:
  // A file with the REGEDIT4 line alone.
  SettingsFile() = default;

  // Reads the text of a settings file. A text that does not parse raises RegistryError
  // "The settings file <fileName> is damaged at line <n>: <what is wrong>".
  static SettingsFile Parse(std::string_view text, const std::string& fileName);
  // The same for a text the file may keep as it is, without a copy.
  static SettingsFile ParseTaking(std::string text, const std::string& fileName);

  SettingsFile(SettingsFile&&) noexcept = default;
  SettingsFile& operator=(SettingsFile&&) noexcept = default;
  SettingsFile(const SettingsFile& other);
  SettingsFile& operator=(const SettingsFile& other);
  ~SettingsFile();

  // The text to write: lines kept as they were read where nothing changed, LF line ends.
  std::string Text() const;
  // The same file with every value line in the canonical form, as if each had just been set.
  std::string CanonicalText() const;

  // True when the key has a section of its own or lies above a key that has one (a section
  // implies its parent keys, as importing it into a registry would make them). "" is the root.
  bool HasKey(std::string_view path) const;
  // Adds an empty section for the key unless it has one.
  void AddKey(std::string_view path);
  // Every key that has a section, once each, in file order, spelled as first written.
  std::vector<std::string> Keys() const;

  // The values of a key as a registry holds them: a name defined twice (in one section, or in two
  // sections of the same key) has the data of its last definition.
  std::vector<Value> Values(std::string_view path) const;
  std::optional<Value> Find(std::string_view path, std::string_view name) const;
  // Replaces the value, type included, or adds it after the key's last line; makes the key's
  // section when it has none. A name spelled differently in the file keeps the file's spelling.
  void Set(std::string_view path, const Value& value);
  // Sets every value of `values` (the last one given for a name counts) in one pass over the file:
  // each name's definitions are found once, its last one changed and the others removed together,
  // so a key holding a name many thousand times costs one pass, not one per definition.
  void SetAll(std::string_view path, std::span<const Value> values);

  // What the file can hold: a key path of non-empty parts separated by "\", and names, without
  // control characters other than tab (a value's data may hold anything).
  static bool ValidKeyPath(std::string_view path);
  static bool ValidName(std::string_view name);

  // ASCII case-insensitive equality, as the registry compares key and value names.
  static bool SameName(std::string_view a, std::string_view b);

 private:
  struct Line {
    std::string raw;  // the line as read (a value continued over several lines: joined by LF)
    bool isValue = false;
    bool keepRaw = true;  // false once the value changed, or for a line made by the program
    Value value;
  };
  // The lines of a section that the program changed or made.
  struct Detail {
    std::string path;
    std::string rawHeader;  // empty for a section made by the program
    std::vector<Line> lines;
  };
  struct Section {
    // While `detail` is null, the section is the bytes [begin, end) of text_, its header line first,
    // and its key path the bytes [pathBegin, pathBegin + pathSize) of that line.
    // Four bytes each, so that a section costs little more than a pointer: the text is bounded
    // far below 4 GB.
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t pathBegin = 0;
    std::uint32_t pathSize = 0;
    std::unique_ptr<Detail> detail;
  };

  std::string Write(bool canonical) const;
  std::string_view PathOf(const Section& section) const;
  // The section's lines, read from the text when nothing changed them (without their raw text
  // unless `withRaw`), given to `each` in order with the header line's raw text first.
  void ForEachLine(const Section& section, bool withRaw, const std::function<void(const Line&)>& each) const;
  // Makes the section's lines the program's own, so that they can change.
  Detail& Expand(Section& section);

  std::string text_;  // the text read; untouched sections are places in it
  std::string header_ = "REGEDIT4";
  std::vector<Line> preamble_;  // comment and blank lines before the first key
  std::vector<Section> sections_;

  friend class SettingsFileParser;
};

// The canonical line of one value, without its line end (a long hex value spans several lines).
std::string FormatValueLine(const Value& value);

}  // namespace brisolet::registry
