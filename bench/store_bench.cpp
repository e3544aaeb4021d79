// What the settings store costs a user: the designer's read when the dialog opens, the saver's read
// when it starts, and the seventeen-value write of OK, each on a fresh back end as a new process
// has it. They run on the settings file that OK leaves for the defaults, and on files that also hold
// foreign values (other programs' keys, or extra values in our own key), so that the growth with
// the file's size shows. Every figure is also given as a ratio against a plain read, or a plain
// atomic replace (write, flush, rename, flush the folder), of a file of the same bytes measured in
// the same run, because absolute times drift on shared machines.
//
// Run with --benchmark_repetitions=N: the summary at the end uses the median of the repetitions.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "design/SettingsStore.h"
#include "platform/registry/FileBackend.h"
#include "platform/registry/SettingsFile.h"

namespace {

namespace fs = std::filesystem;
using brisolet::design::SaverCopy;
using brisolet::design::SaverSettings;
using brisolet::design::SettingsStore;
using brisolet::registry::FileBackend;
using brisolet::registry::SettingsFile;
using brisolet::registry::Value;

enum Layout { kOtherKeys = 0, kSameKey = 1 };

// One folder for the run, removed at exit.
class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("BRISOLET_BENCH_DIR");
    std::string pattern = ((base != nullptr && *base != '\0') ? fs::path(base) : fs::temp_directory_path()) /
                          "brisolet-store-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The settings file with `foreign` values of other programs (texts, integers, binary data, a
// hundred to a key) or, for kSameKey, extra values under our own key; then what OK writes for the
// designer defaults. Made once per shape.
fs::path SettingsFor(int foreign, Layout layout) {
  static std::map<std::pair<int, int>, fs::path> made;
  const auto shape = std::make_pair(foreign, static_cast<int>(layout));
  if (const auto it = made.find(shape); it != made.end()) return it->second;

  const fs::path file =
      Folder().path() / ("user-" + std::to_string(foreign) + "-" + std::to_string(layout) + ".reg");
  SettingsFile settings;
  for (int i = 0; i < foreign; ++i) {
    const std::string key = layout == kSameKey ? std::string(brisolet::design::kSettingsKey)
                                               : "Software\\Vendor" + std::to_string(i / 100) + "\\Settings";
    Value v;
    v.name = "Value" + std::to_string(i);
    switch (i % 3) {
      case 0:
        v.type = brisolet::registry::kRegSz;
        v.data = Bytes("/home/ann/Documents/file-" + std::to_string(i) + ".txt");
        v.data.push_back(0);
        break;
      case 1:
        v.type = brisolet::registry::kRegDword;
        v.data = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0, 0};
        break;
      default:
        v.type = brisolet::registry::kRegBinary;
        for (int b = 0; b < 16; ++b) v.data.push_back(static_cast<std::uint8_t>(i * 7 + b));
        break;
    }
    settings.Set(key, v);
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << settings.Text();

  FileBackend backend(file);
  const SaverSettings defaults;
  SettingsStore(backend).Write(defaults, defaults.FileName);
  made.emplace(shape, file);
  return file;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SetFileCounters(benchmark::State& state, const fs::path& file) {
  state.counters["file_kB"] = static_cast<double>(fs::file_size(file)) / 1024.0;
}

// --- the store's three operations -----------------------------------------------------------------

void DesignerRead(benchmark::State& state) {
  const fs::path file = SettingsFor(static_cast<int>(state.range(0)), Layout(state.range(1)));
  for (auto _ : state) {
    FileBackend backend(file);
    SaverSettings s;
    std::string player;
    SettingsStore(backend).ReadDesigner(s, [&](const std::string& name) { player = name; });
    benchmark::DoNotOptimize(s);
  }
  SetFileCounters(state, file);
}

void SaverRead(benchmark::State& state) {
  const fs::path file = SettingsFor(static_cast<int>(state.range(0)), Layout(state.range(1)));
  for (auto _ : state) {
    FileBackend backend(file);
    SaverCopy c;
    std::int32_t video = 10;
    std::int32_t image = 10;
    SettingsStore(backend).ReadSaver(
        c, [&](std::int32_t ms) { video = ms; }, [&](std::int32_t ms) { image = ms; });
    benchmark::DoNotOptimize(c);
    benchmark::DoNotOptimize(video + image);
  }
  SetFileCounters(state, file);
}

void Write(benchmark::State& state) {
  const fs::path file = SettingsFor(static_cast<int>(state.range(0)), Layout(state.range(1)));
  const SaverSettings defaults;
  for (auto _ : state) {
    FileBackend backend(file);
    SettingsStore(backend).Write(defaults, defaults.FileName);
  }
  SetFileCounters(state, file);
}

// --- references: the bare file work under the same bytes ------------------------------------------

void ReferenceRead(benchmark::State& state) {
  const fs::path file = SettingsFor(static_cast<int>(state.range(0)), Layout(state.range(1)));
  for (auto _ : state) {
    std::string text = ReadAll(file);
    benchmark::DoNotOptimize(text);
  }
  SetFileCounters(state, file);
}

void ReferenceReplace(benchmark::State& state) {
  const fs::path file = SettingsFor(static_cast<int>(state.range(0)), Layout(state.range(1)));
  const std::string text = ReadAll(file);
  const fs::path copy = file.string() + ".reference";
  const fs::path temp = file.string() + ".reference.tmp";
  const fs::path folder = file.parent_path();
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), copy.c_str()) != 0) {
      state.SkipWithError("reference replace failed");
      break;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
  SetFileCounters(state, file);
}

void Shapes(benchmark::internal::Benchmark* b) {
  for (const int foreign : {0, 1000, 10000, 30000}) b->Args({foreign, kOtherKeys});
  b->Args({10000, kSameKey});
  b->ArgNames({"foreign", "same_key"});
  b->Unit(benchmark::kMillisecond);
  b->UseRealTime();
}

BENCHMARK(DesignerRead)->Apply(Shapes);
BENCHMARK(SaverRead)->Apply(Shapes);
BENCHMARK(Write)->Apply(Shapes);
BENCHMARK(ReferenceRead)->Apply(Shapes);
BENCHMARK(ReferenceReplace)->Apply(Shapes);

// The console report, and a summary of the medians with their ratios at the end.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      if (!median && !single) continue;
      times_[r.run_name.args][r.run_name.function_name] = r.GetAdjustedRealTime();
      size_kB_[r.run_name.args] = r.counters.count("file_kB") ? r.counters.at("file_kB").value : 0;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nMedians, milliseconds of real time (ratio to the plain file work of the same "
        "bytes)\n");
    std::printf("%-26s %9s %18s %18s %18s\n", "shape", "file kB", "designer read", "saver read",
                "write (17 values)");
    for (const auto& [args, t] : times_) {
      auto cell = [&](const char* op, const char* reference) {
        char buf[64];
        const auto o = t.find(op);
        const auto r = t.find(reference);
        if (o == t.end()) return std::string("-");
        if (r == t.end() || r->second <= 0) {
          std::snprintf(buf, sizeof buf, "%.3f", o->second);
        } else {
          std::snprintf(buf, sizeof buf, "%.3f (%.0fx)", o->second, o->second / r->second);
        }
        return std::string(buf);
      };
      std::printf("%-26s %9.1f %18s %18s %18s\n", args.c_str(), size_kB_[args],
                  cell("DesignerRead", "ReferenceRead").c_str(), cell("SaverRead", "ReferenceRead").c_str(),
                  cell("Write", "ReferenceReplace").c_str());
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
  std::map<std::string, double> size_kB_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
