// Start-up of the saver as a user feels it: from the start of "brisolet /s" to its first painted
// frame under Xvfb, and the process's peak memory, each against a bare Qt full-screen window
// (bench/bare_window.cpp) measured in the same run, alternately, on the same X server. The design
// is a video design with no video (a black screen), in a settings folder of the benchmark's own.
//
// Each iteration starts both programs once; the counters are the medians over the iterations:
//   brisolet_ms, bare_ms, startup_ratio     first paint after process start
//   brisolet_MB, bare_MB, memory_ratio      peak resident memory (ru_maxrss of the child)
// Aim: both ratios at most 1.3.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string g_brisolet = BRISOLET_PATH;
std::string g_bare = BARE_WINDOW_PATH;

long long NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Run {
  double startupMs = 0;
  double peakMB = 0;
};

Run RunOnce(const std::string& program, const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  const long long start = NowNs();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto at = text.find("first-paint ");
  if (at == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(program + " did not report its first paint");
  const long long painted = std::stoll(text.substr(at + 12));
  return {static_cast<double>(painted - start) / 1e6, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_SaverStartupAgainstBareWindow(benchmark::State& state) {
  std::vector<double> oursMs, bareMs, oursMB, bareMB;
  // One unmeasured round each, so both start from warm caches.
  RunOnce(g_bare, {});
  RunOnce(g_brisolet, {"/s"});
  for (auto _ : state) {
    const Run bare = RunOnce(g_bare, {});
    const Run ours = RunOnce(g_brisolet, {"/s"});
    bareMs.push_back(bare.startupMs);
    oursMs.push_back(ours.startupMs);
    bareMB.push_back(bare.peakMB);
    oursMB.push_back(ours.peakMB);
    state.SetIterationTime(ours.startupMs / 1000.0);
  }
  state.counters["brisolet_ms"] = Median(oursMs);
  state.counters["bare_ms"] = Median(bareMs);
  state.counters["startup_ratio"] = Median(oursMs) / Median(bareMs);
  state.counters["brisolet_MB"] = Median(oursMB);
  state.counters["bare_MB"] = Median(bareMB);
  state.counters["memory_ratio"] = Median(oursMB) / Median(bareMB);
}
BENCHMARK(BM_SaverStartupAgainstBareWindow)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// An Xvfb of the benchmark's own, as large as the reference figures' screen.
pid_t StartXvfb() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    std::freopen("/dev/null", "w", stderr);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return pid;
}

void WriteBlackDesign(const std::filesystem::path& config) {
  std::filesystem::create_directories(config / "brisolet");
  std::ofstream file(config / "brisolet" / "user.reg");
  file << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n"
          "\"FileName\"=\"\"\n\"Vsize\"=dword:000000f0\n\"Hsize\"=dword:00000140\n"
          "\"Pos\"=dword:00000003\n\"Effect\"=dword:00000000\n\"EffectSpeed\"=dword:00000064\n"
          "\"HstepF\"=dword:00000001\n\"VstepF\"=dword:00000001\n\"CircleCenterNo\"=dword:00000001\n"
          "\"DiaMeter\"=dword:00000032\n\"DiaMeter1\"=dword:00000032\n"
          "\"CircleCenterEnabled\"=dword:00000000\n\"ElipseEnabled\"=dword:00000000\n"
          "\"VideoImage\"=dword:00000001\n\"ImageFile\"=\"\"\n\"ImageWidth\"=dword:00000000\n"
          "\"ImageHeight\"=dword:00000000\n";
}

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/brisolet-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  WriteBlackDesign(std::filesystem::path(folder) / "config");
  setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
  setenv("BRISOLET_BENCH_FIRST_PAINT", "1", 1);
  setenv("XDG_RUNTIME_DIR", folder, 1);
  const pid_t xvfb = StartXvfb();

  benchmark::Initialize(&argc, argv);
  int rc = 0;
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "shell_startup_bench: %s\n", error.what());
    rc = 1;
  }
  benchmark::Shutdown();
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  std::filesystem::remove_all(folder);
  return rc;
}
