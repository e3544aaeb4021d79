// brisolet_e2e_store_writer: the designer's OK write, repeated, for the reliability cases of
// tests/e2e/reliability_e2e.sh. Every design it writes is numbered, and design K differs from every
// other design in each of its seventeen values (the booleans apart), so that a check of the file
// tells, value by value, which write it came from.
//
//   write FILE FIRST COUNT   writes designs FIRST, FIRST+1, ... (COUNT of them; 0: until killed) to
//                            FILE with SettingsStore::Write, the way OK does. Before design K it
//                            prints "begin K", after it "end K", each line with one write(2), so a
//                            process killed at any moment has told exactly how far it got.
//   repeat FILE K COUNT      writes design K COUNT times (two of these side by side are two
//                            designers pressing OK at once).
//   read FILE COUNT K...     reads FILE COUNT times as the saver and the designer do at start and
//                            checks each read like "check" (a saver starting while a designer writes).
//   check FILE K...          reads FILE as the designer does (the file must parse and hold all
//                            seventeen values) and checks that it holds one of the designs K...
//                            whole (a design is one change of the file, so no mix of two); prints
//                            what differs and exits 1 otherwise.
//   lines K                  prints the settings file text of design K.
//
// Exit codes: 0 done, 1 a check failed, 2 a write or read raised, 3 bad arguments.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "design/SaverSettings.h"
#include "design/SettingsStore.h"
#include "platform/registry/FileBackend.h"

namespace {

using brisolet::design::SaverCopy;
using brisolet::design::SaverSettings;
using brisolet::design::SettingsStore;
using brisolet::registry::FileBackend;

// Design K. The texts are long, so that one write of the file takes more than a few bytes and a kill
// has a real chance to land inside it.
SaverSettings Design(std::int32_t k) {
  SaverSettings s;
  const std::string tag = std::to_string(k);
  s.FileName = "/media/videos/design-" + tag + "/" + std::string(120, 'v') + "-" + tag + ".avi";
  s.Vsize = 1000000 + k;
  s.Hsize = 2000000 + k;
  s.Pos = 3000000 + k;
  s.Effect = 4000000 + k;
  s.EffectSpeed = 5000000 + k;
  s.HstepF = 6000000 + k;
  s.VstepF = 7000000 + k;
  s.CircleCenterNo = 8000000 + k;
  s.DiaMeter = 9000000 + k;
  s.DiaMeter1 = 10000000 + k;
  s.CircleCenterEnabled = k % 2 != 0;
  s.ElipseEnabled = (k / 2) % 2 != 0;
  s.VideoImage = (k / 4) % 2 != 0;
  s.ImageFile = "/media/pictures/design-" + tag + "/" + std::string(120, 'p') + "-" + tag + ".bmp";
  s.ImageWidth = 11000000 + k;
  s.ImageHeight = 12000000 + k;
  return s;
}

void Say(const std::string& line) {
  const std::string text = line + "\n";
  // One write, so that a kill leaves either the whole line or nothing.
  if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) std::exit(2);
}

struct Field {
  const char* name;
  std::function<bool(const SaverSettings&, const SaverSettings&)> same;
};

#define BRISOLET_FIELD(f)                                                         \
  Field {                                                                         \
#f, [](const SaverSettings& a, const SaverSettings& b) { return a.f == b.f; } \
  }
const std::vector<Field> kFields = {
    BRISOLET_FIELD(FileName),      BRISOLET_FIELD(Vsize),       BRISOLET_FIELD(Hsize),
    BRISOLET_FIELD(Pos),           BRISOLET_FIELD(Effect),      BRISOLET_FIELD(EffectSpeed),
    BRISOLET_FIELD(HstepF),        BRISOLET_FIELD(VstepF),      BRISOLET_FIELD(CircleCenterNo),
    BRISOLET_FIELD(DiaMeter),      BRISOLET_FIELD(DiaMeter1),   BRISOLET_FIELD(CircleCenterEnabled),
    BRISOLET_FIELD(ElipseEnabled), BRISOLET_FIELD(VideoImage),  BRISOLET_FIELD(ImageFile),
    BRISOLET_FIELD(ImageWidth),    BRISOLET_FIELD(ImageHeight),
};
#undef BRISOLET_FIELD

// Reads FILE as the designer and then the saver do at start; true when the designer reads one of
// `designs` whole. Throws what the reads throw.
bool Check(const std::filesystem::path& file, const std::vector<std::int32_t>& designs) {
  FileBackend backend(file);
  SettingsStore store(backend);
  // Starts far from every design, so that a key that cannot be opened shows as a mismatch.
  SaverSettings got = Design(-1);
  got.Vsize = -1;
  store.ReadDesigner(got, {});
  bool ok = false;
  for (std::int32_t k : designs) {
    const SaverSettings d = Design(k);
    bool whole = true;
    for (const Field& field : kFields) whole = whole && field.same(got, d);
    ok = ok || whole;
  }
  if (!ok) {
    for (const Field& field : kFields) {
      bool matched = false;
      for (std::int32_t k : designs) matched = matched || field.same(got, Design(k));
      std::fprintf(stderr, "store_writer: %s holds %s\n", field.name,
                   matched ? "a value of one of the designs" : "a value of none of the designs");
    }
    std::fprintf(stderr, "store_writer: the file holds none of the designs whole\n");
  }
  // The saver's read, a moment later: it must not raise either, and it too reads one design whole
  // (not necessarily the same one, when a writer was at work in between).
  SaverCopy copy;
  std::int32_t videoInterval = 0;
  store.ReadSaver(copy, [&](std::int32_t v) { videoInterval = v; }, {});
  bool saverWhole = false;
  for (std::int32_t k : designs) {
    const SaverSettings d = Design(k);
    saverWhole = saverWhole ||
                 (copy.FileName == d.FileName && copy.Hsize == d.Hsize && videoInterval == d.EffectSpeed &&
                  copy.ImageFile == d.ImageFile && copy.CircleCenterNo == d.CircleCenterNo);
  }
  if (!saverWhole) {
    std::fprintf(stderr, "store_writer: the saver read none of the designs whole\n");
    ok = false;
  }
  return ok;
}

std::int32_t Number(const char* text) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0') {
    std::fprintf(stderr, "store_writer: not a number: %s\n", text);
    std::exit(3);
  }
  return static_cast<std::int32_t>(v);
}

std::vector<std::int32_t> Numbers(int argc, char** argv, int from) {
  std::vector<std::int32_t> v;
  for (int i = from; i < argc; ++i) v.push_back(Number(argv[i]));
  return v;
}

int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "lines" && argc == 3) {
    // The text the settings file holds after design K was written to an empty store.
    const std::filesystem::path temp =
        std::filesystem::temp_directory_path() / ("brisolet-lines-" + std::to_string(::getpid()) + ".reg");
    {
      FileBackend backend(temp);
      const SaverSettings s = Design(Number(argv[2]));
      SettingsStore(backend).Write(s, s.FileName);
    }
    std::FILE* f = std::fopen(temp.c_str(), "rb");
    if (f == nullptr) return 2;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) std::fwrite(buf, 1, n, stdout);
    std::fclose(f);
    std::filesystem::remove(temp);
    std::filesystem::remove(temp.string() + ".lock");
    return 0;
  }
  if (argc < 3) return 3;
  const std::filesystem::path file = argv[2];
  if (command == "write" && argc == 5) {
    const std::int32_t first = Number(argv[3]);
    const std::int32_t count = Number(argv[4]);
    FileBackend backend(file);
    SettingsStore store(backend);
    for (std::int32_t k = first; count == 0 || k < first + count; ++k) {
      const SaverSettings s = Design(k);
      Say("begin " + std::to_string(k));
      store.Write(s, s.FileName);
      Say("end " + std::to_string(k));
    }
    return 0;
  }
  if (command == "repeat" && argc == 5) {
    const SaverSettings s = Design(Number(argv[3]));
    const std::int32_t count = Number(argv[4]);
    FileBackend backend(file);
    for (std::int32_t i = 0; i < count; ++i) SettingsStore(backend).Write(s, s.FileName);
    return 0;
  }
  if (command == "read" && argc >= 5) {
    const std::int32_t count = Number(argv[3]);
    const std::vector<std::int32_t> designs = Numbers(argc, argv, 4);
    for (std::int32_t i = 0; i < count; ++i)
      if (!Check(file, designs)) return 1;
    return 0;
  }
  if (command == "check" && argc >= 4) return Check(file, Numbers(argc, argv, 3)) ? 0 : 1;
  std::fprintf(stderr, "usage: see tests/e2e/ReliabilityStoreWriter.cpp\n");
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "store_writer: %s\n", e.what());
    return 2;
  }
}
