// What a design's folder of 10,000 entries costs before the saver can show its first file: the
// listing (files::ListFolder: every entry looked at, links looked through) and the first round's
// order (by name, which sorts the names as a file manager does, and shuffled). Each is also given
// as a ratio against the bare reading of the same folder's names (readdir, nothing looked at)
// measured in the same iterations, because absolute times drift on shared machines. The folder is
// in the page cache after the first iteration, as a folder listed again at the end of each round
// is.
//
// Run with --benchmark_repetitions=N for medians.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "design/Playlist.h"
#include "platform/files/FolderListing.h"

namespace {

namespace fs = std::filesystem;
using brisolet::design::Playlist;
using brisolet::design::PlayOrder;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 10000;

// A folder of kEntries entries for the run, removed at exit: regular files with numbered names, a
// few links to them and a few sub-folders, as a folder a person fills over the years.
class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("BRISOLET_BENCH_DIR");
    std::string pattern = ((base != nullptr && *base != '\0') ? fs::path(base) : fs::temp_directory_path()) /
                          "brisolet-folder-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    for (int i = 0; i < kEntries; ++i) {
      const fs::path name = path_ / ("holiday " + std::to_string(i) + (i % 3 == 0 ? ".jpg" : ".avi"));
      if (i % 100 == 1) {
        fs::create_symlink("holiday 0.jpg", name);
      } else if (i % 100 == 2) {
        fs::create_directory(name);
      } else {
        std::ofstream(name) << "x";
      }
    }
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const BenchFolder& Folder() {
  static const BenchFolder folder;
  return folder;
}

// The names alone, as cheap as the system gives them.
std::vector<std::string> BareNames(const fs::path& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) throw std::runtime_error("opendir failed");
  while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
  ::closedir(dir);
  return names;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// `work` timed against the bare listing, interleaved in every iteration.
template <typename Work>
void AgainstBareListing(benchmark::State& state, Work work) {
  const fs::path& folder = Folder().path();
  double bare = 0;
  double measured = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(BareNames(folder));
    const auto t1 = Clock::now();
    work(folder);
    const auto t2 = Clock::now();
    bare += Seconds(t1 - t0);
    measured += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t2 - t1));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms"] = 1000 * measured / n;
  state.counters["bare_ms"] = 1000 * bare / n;
  state.counters["ratio"] = measured / bare;
}

void BM_ListFolder(benchmark::State& state) {
  std::size_t files = 0;
  AgainstBareListing(state, [&](const fs::path& folder) {
    const auto listing = brisolet::files::ListFolder(folder);
    files = listing.files.size();
    benchmark::DoNotOptimize(listing);
  });
  state.counters["files"] = static_cast<double>(files);
}

void BM_ListFolderAndFirstRound(benchmark::State& state) {
  const auto order = static_cast<PlayOrder>(state.range(0));
  AgainstBareListing(state, [&](const fs::path& folder) {
    Playlist playlist(order, true, 1);
    benchmark::DoNotOptimize(playlist.NextRound(brisolet::files::ListFolder(folder).files));
  });
}

BENCHMARK(BM_ListFolder)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFolderAndFirstRound)
    ->ArgName("order")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
