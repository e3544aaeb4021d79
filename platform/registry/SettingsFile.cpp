/*
 * Reads a REGEDIT4 text, looks up and changes its values, and writes it back with the untouched
 * lines as they were, apart from line ends. The parser checks the whole text once but keeps a
 * section only as offsets into it. ForEachLine reads such a section again when its values are
 * needed, and Expand turns it into editable lines before a change. From then on the section's
 * detail, not the text, is what PathOf, ForEachLine and Write use. Names match without regard to
 * ASCII case, sections with the same path count as one key, and the last definition of a name
 * holds.
 */
#include "platform/registry/SettingsFile.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/files/RegularFile.h"

namespace brisolet::registry {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
// Hex values are wrapped as the registry editor wraps them: no line longer than 80 characters.
constexpr std::size_t kLineWidth = 80;

// Folds ASCII letters only, whatever the locale; other bytes, such as those of UTF-8 letters, must
// match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The parameter is unsigned so that bytes from 0x80 up are not taken as negative numbers, which
// would count as control characters.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }
// Inside quotes a person may type a tab; every other control character needs the hex(1): form.
bool Quotable(unsigned char c) { return c == '\t' || !IsControl(c); }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SettingsFile::SameName(s.substr(0, prefix.size()), prefix);
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1 to 8 hex digits, nothing else.
std::optional<std::uint32_t> ParseHex32(std::string_view digits) {
  // Eight digits fill 32 bits exactly; a ninth would push the first one out of the result
  // unnoticed.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return v;
}

bool IsBlankLine(std::string_view raw) { return TrimLeft(raw).empty(); }

// Must fold exactly as SameName compares, since the hashed lookups in Values, SetAll and Keys rely
// on the two agreeing.
std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = Lower(c);
  return out;
}

// The physical lines of the text, without their LF or CR LF ends (a CR that stands before the LF
// belongs to the line end however many there are, so that a line is written back as it is read).
template <class Each>
void ForEachPhysicalLine(std::string_view text, Each each) {
  // A final LF ends the last line and does not start another: "a\nb\n" gives "a" and "b", and an
  // empty text gives no line at all.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    each(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// The lines are views into `text`, which must stay alive and unmoved while they are used.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  ForEachPhysicalLine(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// A REG_SZ that the quoted form gives back exactly: printable bytes and one terminating zero.
bool IsPlainText(const std::vector<std::uint8_t>& data) {
  // Data without a terminating zero, even an empty REG_SZ, cannot be quoted, because reading the
  // quoted form adds one. A zero in the middle is a control character and rules quoting out below.
  // A tab does too, although the parser accepts one inside quotes.
  if (data.empty() || data.back() != 0) return false;
  return std::none_of(data.begin(), data.end() - 1, [](std::uint8_t c) { return IsControl(c); });
}

std::string HexNumber(std::uint32_t v, int width) {
  char buf[16];
  // With width 8 the number is padded, so 298 gives "0000012a"; with width 0 it has no padding, so
  // type 7 gives "7".
  std::snprintf(buf, sizeof buf, "%0*x", width, static_cast<unsigned>(v));
  return buf;
}

}  // namespace

bool SettingsFile::SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool SettingsFile::ValidName(std::string_view name) {
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return Quotable(static_cast<unsigned char>(c)); });
}

bool SettingsFile::ValidKeyPath(std::string_view path) {
  if (path.empty()) return true;
  if (!ValidName(path)) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find('\\', start);
    // `end == start` finds a leading or doubled backslash, and `start == path.size()` a trailing
    // one: for "A\" the second round starts at 2, the length of the path.
    if (end == start || start == path.size()) return false;  // an empty part
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::string FormatValueLine(const Value& value) {
  std::string out = value.name.empty() ? std::string("@") : Quote(value.name);
  out += '=';
  const auto& data = value.data;
  if (value.type == kRegSz && IsPlainText(data)) {
    out += Quote(std::string_view(reinterpret_cast<const char*>(data.data()), data.size() - 1));
    return out;
  }
  // A REG_DWORD of another length has no dword: form, so it falls through to hex(4): and keeps its
  // bytes as they are.
  if (value.type == kRegDword && data.size() == 4) {
    const std::uint32_t v = std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 |
                            std::uint32_t{data[2]} << 16 | std::uint32_t{data[3]} << 24;
    out += "dword:" + HexNumber(v, 8);
    return out;
  }
  out += value.type == kRegBinary ? std::string("hex:") : "hex(" + HexNumber(value.type, 0) + "):";
  std::string line = std::move(out);
  out.clear();
  // `line` is the line being filled and `out` the finished ones. A byte with its comma takes three
  // characters, so a continuation holds 25 of them: 2 + 75 = 77, and one more with the backslash
  // would make 81. The value's last byte has no comma, so it may still fit as a 26th.
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::string piece = HexNumber(data[i], 2);
    if (i + 1 < data.size()) piece += ',';
    // The line ends in ",\" when it is continued; a continuation starts with two spaces.
    if (line.size() + piece.size() + 1 > kLineWidth && line != "  ") {
      out += line + "\\\n";
      line = "  ";
    }
    line += piece;
  }
  out += line;
  return out;
}

// Reads the text line by line; every fault is raised with the number of the line it is on.
class SettingsFileParser {
 public:
  // Keeps views into `text` and a reference to `fileName`, so both must outlive the parser.
  SettingsFileParser(std::string_view text, const std::string& fileName)
      : lines_(SplitLines(text)), fileName_(fileName) {}

  // Checks every line of `file.text_` and marks out its sections; only the preamble's lines are
  // kept as lines.
  void Run(SettingsFile& file) {
    // This must be the same buffer the constructor was given, because `offset` below subtracts
    // pointers into it.
    const std::string_view text = file.text_;
    if (lines_.empty()) Fail(1, "the file is empty; its first line must be REGEDIT4");
    if (TrimRight(lines_[0]) != kHeader) Fail(1, "the first line must be REGEDIT4");
    file.header_ = std::string(lines_[0]);
    // Sections store 32-bit offsets, so a text they cannot address is refused before the first
    // offset is taken.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) Fail(1, "the file is larger than 4 GB");
    const auto offset = [&](std::string_view part) {
      return static_cast<std::uint32_t>(part.data() - text.data());
    };
    std::size_t keys = 0;
    for (std::size_t i = 1; i < lines_.size(); ++i) {
      if (const std::string_view t = TrimLeft(lines_[i]); !t.empty() && t.front() == '[') ++keys;
    }
    file.sections_.reserve(keys);
    for (std::size_t i = 1; i < lines_.size(); ++i) {
      const std::string_view line = lines_[i];
      const std::string_view t = TrimLeft(line);
      if (t.empty() || t.front() == ';') {
        // After the first key line, comments and blank lines need no record of their own: they lie
        // within the text range of the section before them.
        if (file.sections_.empty()) file.preamble_.push_back({std::string(line), false, true, {}});
      } else if (t.front() == '[') {
        const std::string_view path = KeyLine(i, t);
        // A section runs up to the start of the next key line, so the sections cover the text
        // without gaps from the first key line to the end. Write depends on this to copy them
        // whole.
        if (!file.sections_.empty()) file.sections_.back().end = offset(line);
        SettingsFile::Section section;
        section.begin = offset(line);
        section.end = static_cast<std::uint32_t>(text.size());
        // KeyLine returns a view without a pointer for the root. Subtracting from that would be
        // meaningless, so the line's own offset is used with a size of 0.
        section.pathBegin = path.data() == nullptr ? offset(line) : offset(path);
        section.pathSize = static_cast<std::uint32_t>(path.size());
        file.sections_.push_back(std::move(section));
      } else {
        if (file.sections_.empty()) FailAt(i, "a value comes before the first key line");
        // Only the checks matter here and the value is thrown away. `i` is passed by reference and
        // moves over continuation lines, which would otherwise be read as lines of their own.
        ValueLine(i, nullptr);
      }
    }
  }

  // The lines of one section's text, which Run has checked: its header line first, then each
  // comment, blank and value line, a value with its continuation lines.
  void Lines(bool withRaw, const std::function<void(const SettingsFile::Line&)>& each) {
    SettingsFile::Line line;
    if (lines_.empty()) return;
    // The first line is handed over unparsed as the header. The callbacks of ForEachLine count on
    // it coming first, also for a key without values.
    line.raw = std::string(lines_[0]);
    each(line);
    for (std::size_t i = 1; i < lines_.size(); ++i) {
      const std::string_view t = TrimLeft(lines_[i]);
      line = {};
      if (t.empty() || t.front() == ';') {
        line.raw = std::string(lines_[i]);
      } else {
        line.isValue = true;
        line.value = ValueLine(i, withRaw ? &line.raw : nullptr);
      }
      // The same `line` object is filled anew for the next call, so a callback that wants to keep
      // it must copy it.
      each(line);
    }
  }

 private:
  [[noreturn]] void Fail(std::size_t lineNumber, std::string_view what) const {
    throw RegistryError("The settings file " + files::NameForMessage(fileName_) + " is damaged at line " +
                        std::to_string(lineNumber) + ": " + files::NameForMessage(what));
  }
  // Line numbers count from 1; `i` is an index into lines_.
  [[noreturn]] void FailAt(std::size_t i, std::string_view what) const { Fail(i + 1, what); }

  // The key's path, a part of the line (empty for the root).
  std::string_view KeyLine(std::size_t i, std::string_view t) const {
    t = TrimRight(t);
    if (t.size() < 2 || t.back() != ']') FailAt(i, "a key line must end with ]");
    const std::string_view inner = t.substr(1, t.size() - 2);
    constexpr std::string_view kWant =
        "a key line must name a key under HKEY_CURRENT_USER, as [HKEY_CURRENT_USER\\...]";
    if (!StartsWithNoCase(inner, kRoot)) FailAt(i, kWant);
    std::string_view rest = inner.substr(kRoot.size());
    if (rest.empty()) return {};
    // Refuses a longer root name such as HKEY_CURRENT_USERS, which passes the prefix test above.
    if (rest.front() != '\\') FailAt(i, kWant);
    rest.remove_prefix(1);
    if (rest.empty() || !SettingsFile::ValidKeyPath(rest)) {
      FailAt(i, "a key name must not have an empty part or a control character");
    }
    // Still a view into the line, which lets Run store it as an offset and a length.
    // [HKEY_CURRENT_USER\A\B] gives A\B.
    return rest;
  }

  // Reads a quoted text from just after its opening quote; `pos` ends just after the closing quote.
  std::string Quoted(std::size_t i, std::string_view t, std::size_t& pos) const {
    std::string out;
    while (true) {
      if (pos >= t.size()) FailAt(i, "a quoted text has no closing quote");
      const char c = t[pos++];
      if (c == '"') return out;
      if (c == '\\') {
        // Only these two escapes exist. A single backslash, as in "C:\temp", is an error and not
        // taken literally, so a path typed without doubling is reported.
        if (pos >= t.size() || (t[pos] != '\\' && t[pos] != '"')) {
          FailAt(i, "inside quotes a backslash must be written \\\\ and a quote \\\"");
        }
        out += t[pos++];
      } else if (!Quotable(static_cast<unsigned char>(c))) {
        FailAt(i, "a quoted text holds a control character (such a text is written in the hex(1): form)");
      } else {
        out += c;
      }
    }
  }

  // `raw`, when given, gathers the value's lines as read.
  Value ValueLine(std::size_t& i, std::string* raw) const {
    const std::string_view t = TrimLeft(lines_[i]);
    if (raw != nullptr) *raw = std::string(lines_[i]);
    Value v;
    // Position 1 is just past the opening quote or the @. With @ the name stays empty, which is
    // also what "" gives, so both name the default value.
    std::size_t pos = 1;
    if (t.front() == '"') {
      v.name = Quoted(i, t, pos);
    } else if (t.front() != '@') {
      FailAt(i, "a value line must start with a quoted name or @");
    }
    while (pos < t.size() && IsBlank(t[pos])) ++pos;
    if (pos >= t.size() || t[pos] != '=') FailAt(i, "a value name must be followed by =");
    ++pos;
    while (pos < t.size() && IsBlank(t[pos])) ++pos;
    const std::string_view data = t.substr(pos);

    if (!data.empty() && data.front() == '"') {
      std::size_t end = pos + 1;
      const std::string text = Quoted(i, t, end);
      if (!TrimRight(t.substr(end)).empty()) FailAt(i, "a quoted text must end the line");
      v.type = kRegSz;
      v.data.assign(text.begin(), text.end());
      v.data.push_back(0);
      return v;
    }
    if (StartsWithNoCase(data, "dword:")) {
      const auto number = ParseHex32(TrimRight(data.substr(6)));
      if (!number) FailAt(i, "a dword: value needs 1 to 8 hex digits");
      v.type = kRegDword;
      // The lowest byte is stored first, the order FormatValueLine and Registry::ReadInteger
      // expect: dword:12a becomes 2a 01 00 00.
      for (int shift = 0; shift < 32; shift += 8)
        v.data.push_back(static_cast<std::uint8_t>(*number >> shift));
      return v;
    }
    if (StartsWithNoCase(data, "hex:")) {
      v.type = kRegBinary;
      v.data = HexBytes(i, data.substr(4), raw);
      return v;
    }
    if (StartsWithNoCase(data, "hex(")) {
      const std::size_t close = data.find(')');
      const auto type =
          close == std::string_view::npos ? std::nullopt : ParseHex32(data.substr(4, close - 4));
      if (!type) FailAt(i, "the type in hex(...) must be 1 to 8 hex digits");
      if (close + 1 >= data.size() || data[close + 1] != ':') FailAt(i, "hex(...) must be followed by :");
      // Any type number is kept, also those with a form of their own: hex(1):61,00 is the same
      // value as the quoted text "a".
      v.type = *type;
      v.data = HexBytes(i, data.substr(close + 2), raw);
      return v;
    }
    FailAt(i, "a value must be a quoted text, dword:, hex: or hex(type):");
  }

  // Comma-separated bytes; a line ending in "\" continues on the next. `i` moves to the last line
  // of the value, and `raw` gathers its lines.
  std::vector<std::uint8_t> HexBytes(std::size_t& i, std::string_view first, std::string* raw) const {
    // The pieces are joined before any byte is read, and `starts` remembers where each line begins
    // in the joined text, so that a fault can still be reported on its own line.
    std::string joined;
    std::vector<std::pair<std::size_t, std::size_t>> starts;  // offset in `joined`, line index
    std::string_view piece = first;
    while (true) {
      const std::string_view p = TrimRight(piece);
      starts.emplace_back(joined.size(), i);
      if (p.empty() || p.back() != '\\') {
        joined += p;
        break;
      }
      joined += p.substr(0, p.size() - 1);
      // Checked before `i` moves on, so the error names the line with the dangling backslash.
      if (i + 1 >= lines_.size()) FailAt(i, "the value continues past the end of the file");
      ++i;
      if (raw != nullptr) {
        *raw += '\n';
        *raw += lines_[i];
      }
      piece = TrimLeft(lines_[i]);
    }
    const auto lineOf = [&](std::size_t offset) {
      // Finds the last line that starts at or before the offset. The second member, larger than
      // any line index, makes an equal offset count as found: if the second line starts at 6,
      // offset 6 belongs to it and 5 to the first. The first entry has offset 0, so there is
      // always one to step back to.
      auto it = std::upper_bound(starts.begin(), starts.end(), std::make_pair(offset, lines_.size()));
      return std::prev(it)->second;
    };

    std::vector<std::uint8_t> bytes;
    std::size_t k = 0;
    const auto skipBlanks = [&] {
      while (k < joined.size() && IsBlank(joined[k])) ++k;
    };
    skipBlanks();
    if (k == joined.size()) return bytes;  // no data
    while (true) {
      skipBlanks();
      int value = 0;
      int digits = 0;
      // Up to three digits are taken, one too many on purpose: "123" is then reported as a byte
      // that is too long and not as a missing comma.
      while (k < joined.size() && HexDigit(joined[k]) >= 0 && digits < 3) {
        value = value * 16 + HexDigit(joined[k++]);
        ++digits;
      }
      // Text without any data has returned above, so reaching the end here means a comma came
      // last.
      if (digits == 0) {
        FailAt(lineOf(k), k == joined.size() ? "the hex data ends in a comma"
                                             : "the hex data holds a character that is not a hex digit");
      }
      if (digits > 2) FailAt(lineOf(k - 1), "a hex byte has more than two digits");
      bytes.push_back(static_cast<std::uint8_t>(value));
      skipBlanks();
      if (k == joined.size()) return bytes;
      if (joined[k] != ',') {
        FailAt(lineOf(k), HexDigit(joined[k]) >= 0
                              ? "hex bytes must be separated by commas"
                              : "the hex data holds a character that is not a hex digit");
      }
      ++k;
    }
  }

  std::vector<std::string_view> lines_;
  const std::string& fileName_;
};

SettingsFile SettingsFile::Parse(std::string_view text, const std::string& fileName) {
  return ParseTaking(std::string(text), fileName);
}

SettingsFile SettingsFile::ParseTaking(std::string text, const std::string& fileName) {
  SettingsFile file;
  // The text is moved into the file before the parser takes views of it. The sections hold offsets
  // and not pointers, so they stay right when the file is later moved or copied.
  file.text_ = std::move(text);
  SettingsFileParser(file.text_, fileName).Run(file);
  return file;
}

SettingsFile::SettingsFile(const SettingsFile& other)
    : text_(other.text_), header_(other.header_), preamble_(other.preamble_) {
  sections_.reserve(other.sections_.size());
  for (const Section& s : other.sections_) {
    // The offsets hold for the copy as well, since its text is identical. The detail is owned by
    // one section and must be duplicated, or a change in one file would show in the other.
    Section copy{s.begin, s.end, s.pathBegin, s.pathSize, nullptr};
    if (s.detail) copy.detail = std::make_unique<Detail>(*s.detail);
    sections_.push_back(std::move(copy));
  }
}

SettingsFile& SettingsFile::operator=(const SettingsFile& other) {
  // The copy is completed before this object is touched, so running out of memory while copying
  // leaves it unchanged.
  if (this != &other) *this = SettingsFile(other);
  return *this;
}

SettingsFile::~SettingsFile() = default;

std::string_view SettingsFile::PathOf(const Section& section) const {
  if (section.detail) return section.detail->path;
  return std::string_view(text_).substr(section.pathBegin, section.pathSize);
}

void SettingsFile::ForEachLine(const Section& section, bool withRaw,
                               const std::function<void(const Line&)>& each) const {
  if (section.detail) {
    Line header;
    header.raw = section.detail->rawHeader;
    each(header);
    for (const Line& line : section.detail->lines) each(line);
    return;
  }
  // The parser keeps a reference to the name, so it needs a variable that lives through the call.
  // Run has already checked this text, so no fault is expected that would need a file name.
  const std::string noName;
  SettingsFileParser(std::string_view(text_).substr(section.begin, section.end - section.begin), noName)
      .Lines(withRaw, each);
}

SettingsFile::Detail& SettingsFile::Expand(Section& section) {
  if (section.detail) return *section.detail;
  auto detail = std::make_unique<Detail>();
  detail->path = std::string(PathOf(section));
  bool first = true;
  // Lines are gathered with their raw text, so that values nobody changes are written back as they
  // were typed.
  ForEachLine(section, true, [&](const Line& line) {
    if (first) {
      detail->rawHeader = line.raw;
      first = false;
    } else {
      detail->lines.push_back(line);
    }
  });
  // Set last: PathOf and ForEachLine above turn to the detail as soon as there is one, and would
  // find it half filled.
  section.detail = std::move(detail);
  return *section.detail;
}

std::string SettingsFile::Write(bool canonical) const {
  std::string out;
  // The text read and a little more: the result is built in place, never grown by doubling.
  out.reserve(text_.size() + 64 * 1024);
  out += header_;
  out += '\n';
  const auto writeLine = [&](const Line& line) {
    // Comments and blank lines go out as read in both forms. A value is formatted anew for the
    // canonical text or once SetAll has cleared its keepRaw.
    out += (line.isValue && (canonical || !line.keepRaw)) ? FormatValueLine(line.value) : line.raw;
    out += '\n';
  };
  for (const Line& line : preamble_) writeLine(line);
  for (const Section& section : sections_) {
    if (!section.detail && !canonical) {
      // Nothing changed here: its lines as they were read, with LF line ends.
      std::string_view rest = std::string_view(text_).substr(section.begin, section.end - section.begin);
      ForEachPhysicalLine(rest, [&](std::string_view line) {
        out += line;
        out += '\n';
      });
      continue;
    }
    bool header = true;
    ForEachLine(section, !canonical, [&](const Line& line) {
      if (!header) {
        writeLine(line);
        return;
      }
      header = false;
      // A key made by AddKey has no raw header, so its line is built from the path; a header that
      // was read keeps its spelling, also in the canonical text.
      if (!line.raw.empty()) {
        out += line.raw;
      } else {
        const std::string_view path = PathOf(section);
        out += "[";
        out += kRoot;
        if (!path.empty()) {
          out += "\\";
          out += path;
        }
        out += "]";
      }
      out += '\n';
    });
  }
  return out;
}

std::string SettingsFile::Text() const { return Write(false); }
std::string SettingsFile::CanonicalText() const { return Write(true); }

bool SettingsFile::HasKey(std::string_view path) const {
  return std::any_of(sections_.begin(), sections_.end(), [&](const Section& s) {
    const std::string_view p = PathOf(s);
    if (path.empty() || SameName(p, path)) return true;
    // A key exists when one below it has a section: "A\B" makes "A" exist. Testing for the
    // backslash keeps "AB" from counting as a child of "A".
    return p.size() > path.size() && p[path.size()] == '\\' && SameName(p.substr(0, path.size()), path);
  });
}

void SettingsFile::AddKey(std::string_view path) {
  for (const Section& s : sections_) {
    // Only a section of its own counts here, unlike in HasKey: "A" is still added when the file
    // holds just "A\B".
    if (SameName(PathOf(s), path)) return;
  }
  // A blank line before every key line, as the registry editor writes them.
  std::vector<Line>& before = sections_.empty() ? preamble_ : Expand(sections_.back()).lines;
  if (before.empty() || before.back().isValue || !IsBlankLine(before.back().raw)) before.push_back({});
  Section section;
  // The new section has no range in the text. Its detail must exist from the start, since PathOf
  // and Write would otherwise look for it there.
  section.detail = std::make_unique<Detail>();
  section.detail->path = std::string(path);
  sections_.push_back(std::move(section));
}

std::vector<std::string> SettingsFile::Keys() const {
  std::vector<std::string> keys;
  std::unordered_set<std::string> seen;
  for (const Section& s : sections_) {
    const std::string_view path = PathOf(s);
    // Of several sections for one key, the first gives the spelling that is listed.
    if (seen.insert(Folded(path)).second) keys.emplace_back(path);
  }
  return keys;
}

std::vector<Value> SettingsFile::Values(std::string_view path) const {
  std::vector<Value> values;
  std::unordered_map<std::string, std::size_t> index;  // folded name -> place in `values`
  for (const Section& s : sections_) {
    if (!SameName(PathOf(s), path)) continue;
    ForEachLine(s, false, [&](const Line& line) {
      if (!line.isValue) return;
      // A repeated name keeps the place and spelling of its first definition and takes the type
      // and data of the latest, also across sections of the same key.
      const auto [it, added] = index.emplace(Folded(line.value.name), values.size());
      if (added) {
        values.push_back(line.value);
      } else {
        values[it->second].type = line.value.type;
        values[it->second].data = line.value.data;
      }
    });
  }
  return values;
}

std::optional<Value> SettingsFile::Find(std::string_view path, std::string_view name) const {
  // Goes through Values so that repeated definitions are settled in one place; it reads the whole
  // key for each name.
  for (Value& v : Values(path)) {
    if (SameName(v.name, name)) return std::move(v);
  }
  return std::nullopt;
}

void SettingsFile::Set(std::string_view path, const Value& value) { SetAll(path, std::span(&value, 1)); }

void SettingsFile::SetAll(std::string_view path, std::span<const Value> values) {
  // The value each name takes: the last one given for it.
  std::unordered_map<std::string, std::size_t> wanted;  // folded name -> index in `values`
  // Later entries overwrite earlier ones: for a=1 and A=2, "a" maps to index 1 and index 0 is
  // never written.
  for (std::size_t i = 0; i < values.size(); ++i) wanted[Folded(values[i].name)] = i;

  // Every definition of a wanted name in this key, in one pass over its lines. The last definition
  // of a name is the one that counts; it takes the new data, and the others go.
  struct Place {
    std::size_t section = 0;
    std::size_t line = 0;
    bool found = false;
  };
  std::vector<Place> last(values.size());
  // An entry stays empty for sections of other keys, which is how the removal below knows to leave
  // them unexpanded.
  std::vector<std::vector<bool>> drop(sections_.size());
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    if (!SameName(PathOf(sections_[s]), path)) continue;
    const std::vector<Line>& lines = Expand(sections_[s]).lines;
    drop[s].assign(lines.size(), false);
    for (std::size_t l = 0; l < lines.size(); ++l) {
      const Line& line = lines[l];
      if (!line.isValue) continue;
      const auto it = wanted.find(Folded(line.value.name));
      if (it == wanted.end()) continue;
      Place& place = last[it->second];
      if (place.found) drop[place.section][place.line] = true;
      place = {s, l, true};
    }
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!last[i].found) continue;
    // The line's name is left alone, so the file keeps its spelling even when the caller's differs
    // in case. Clearing keepRaw makes Write use the new data and not the old text.
    Line& line = sections_[last[i].section].detail->lines[last[i].line];
    line.value.type = values[i].type;
    line.value.data = values[i].data;
    line.keepRaw = false;
  }
  // Lines are removed only after the new data is in place, because the positions in `last` count
  // the lines as they were before removal.
  for (std::size_t s = 0; s < sections_.size(); ++s) {
    if (drop[s].empty()) continue;
    std::vector<Line>& lines = sections_[s].detail->lines;
    std::size_t kept = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      if (drop[s][l]) continue;
      // Kept lines move forward over dropped ones. The test avoids moving a line onto itself,
      // which could empty its strings.
      if (kept != l) lines[kept] = std::move(lines[l]);
      ++kept;
    }
    lines.resize(kept);
  }

  // The names the key does not hold yet, in the order given, after the key's last line.
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (last[i].found || wanted[Folded(values[i].name)] != i) continue;
    // Does nothing when the key has a section. It stands inside the loop, so an empty list of
    // values creates no key.
    AddKey(path);
    // Searches from the back, so that a key split over several sections gets the value in its last
    // one.
    auto section = std::find_if(sections_.rbegin(), sections_.rend(),
                                [&](const Section& s) { return SameName(PathOf(s), path); });
    std::vector<Line>& lines = Expand(*section).lines;
    // After the key's last line that is not blank, so that the blank line before the next key stays.
    auto at = std::find_if(lines.rbegin(), lines.rend(), [](const Line& l) {
                return l.isValue || !IsBlankLine(l.raw);
              }).base();
    // `at` is just past the last line that is not blank, so a second new value lands after the
    // first and the given order is kept. The line has no raw text, so it is marked for formatting.
    lines.insert(at, Line{{}, true, false, values[i]});
  }
}

}  // namespace brisolet::registry
