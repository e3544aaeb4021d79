// libFuzzer target for the settings file's reader and writer. Any bytes either parse or are
// rejected with a message naming the file and the line. A text that parses must read the same after
// being written back, both as kept and in the canonical form, and writing must be stable; and a
// value set from the input's own bytes must read back exactly, with every other value unchanged.
// Any failure aborts. The replay test runs this same function on the kept inputs in fuzz_corpus/.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry/SettingsFile.h"

namespace {

using brisolet::registry::RegistryError;
using brisolet::registry::SettingsFile;
using brisolet::registry::Value;

const std::string kFileName = "fuzz.reg";

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "settings file round trip: %s\n", what);
  std::abort();
}

SettingsFile Reparse(const std::string& text, const char* what) {
  try {
    return SettingsFile::Parse(text, kFileName);
  } catch (const RegistryError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    Broken(what);
  }
}

// The keys and their values in file order, spelled as in the file.
using Contents = std::vector<std::pair<std::string, std::vector<Value>>>;

Contents ContentsOf(const SettingsFile& file) {
  Contents out;
  for (const std::string& key : file.Keys()) out.emplace_back(key, file.Values(key));
  return out;
}

std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// What a registry sees: names without regard to case or order.
using Meaning =
    std::map<std::string, std::map<std::string, std::pair<std::uint32_t, std::vector<std::uint8_t>>>>;

Meaning MeaningOf(const Contents& contents) {
  Meaning out;
  for (const auto& [key, values] : contents) {
    auto& into = out[Folded(key)];
    for (const Value& v : values) into[Folded(v.name)] = {v.type, v.data};
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SettingsFile file;
  try {
    file = SettingsFile::Parse(text, kFileName);
  } catch (const RegistryError& e) {
    const std::string_view message = e.what();
    const std::string prefix = "The settings file " + kFileName + " is damaged at line ";
    if (message.substr(0, prefix.size()) != prefix || message.size() < prefix.size() + 4) {
      Broken("a rejection that does not name the file and the line");
    }
    return 0;
  }

  const Contents before = ContentsOf(file);
  const std::string kept = file.Text();
  const SettingsFile keptAgain = Reparse(kept, "the kept text does not parse");
  if (ContentsOf(keptAgain) != before) Broken("the kept text reads differently");
  if (keptAgain.Text() != kept) Broken("the kept text changes when written again");
  const std::string canonical = file.CanonicalText();
  const SettingsFile canonicalAgain = Reparse(canonical, "the canonical text does not parse");
  if (ContentsOf(canonicalAgain) != before) Broken("the canonical text reads differently");
  if (canonicalAgain.CanonicalText() != canonical) Broken("the canonical text changes when written again");

  // A value made of the input's own bytes, set into an existing key or a new one.
  const std::vector<std::string> keys = file.Keys();
  const std::string path =
      (keys.empty() || size % 3 == 0) ? std::string("Software\\Quorvel\\Avi") : keys[size % keys.size()];
  Value value;
  for (std::size_t i = 0; i < size && i < 6; ++i) {
    const char c = static_cast<char>(data[size - 1 - i]);
    value.name += SettingsFile::ValidName(std::string_view(&c, 1)) ? c : 'v';
  }
  value.type = size == 0 ? 0u : (data[0] & 0x0fu) | ((data[0] & 0x80u) ? 0x4200u : 0u);
  value.data.assign(data, data + (size < 120 ? size : 120));
  Meaning expected = MeaningOf(before);
  expected[Folded(path)][Folded(value.name)] = {value.type, value.data};

  file.Set(path, value);
  const SettingsFile afterSet = Reparse(file.Text(), "the text after a set does not parse");
  if (ContentsOf(afterSet) != ContentsOf(file)) Broken("the text after a set reads differently");
  if (MeaningOf(ContentsOf(afterSet)) != expected) Broken("a set changed something else, or not its value");
  const auto found = afterSet.Find(path, value.name);
  if (!found || found->type != value.type || found->data != value.data)
    Broken("the value set does not read back");
  return 0;
}
