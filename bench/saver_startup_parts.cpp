// What the saver's start-up is made of: the same main() as the program's (app/main.cpp), with the
// first-paint probe (bench/FirstPaintProbe.h), timing each step. It prints on stderr, for each
// step, the milliseconds it took (wall and this thread's CPU) and the resident memory after it:
//   step qt|application|ConfigForm|SaverForm|PreviewForm|AllertForm ms <wall> cpu_ms <cpu> rss_kB <n>
// (ScrControl in place of ConfigForm without the designer: the controller the designer's form
// carries is then made on its own).
// and on stdout "first-paint <ns>" as the probe does. With --without-designer the designer's two
// forms (TConfigForm, TAllertForm) are not created, to see what the hidden designer costs a saver
// start as a whole (start to first paint, peak memory); the program's rules create every form at
// start in every mode, so that is a measurement, not a way to run it.
//
//   saver_startup_parts [--without-designer] /s
//
// With --compare N BARE_WINDOW it runs, N times in turn, the bare Qt window (bench/bare_window.cpp),
// itself as the program and itself without the designer, each as a whole process from its start to
// its first paint, and prints the medians: start to first paint (wall), CPU of the process, peak
// resident memory, and the median of each step above, as "name value" lines.

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/FirstPaintProbe.h"
#include "designer/AllertForm.h"
#include "designer/ConfigForm.h"
#include "platform/controls/Guard.h"
#include "platform/framework/Application.h"
#include "platform/framework/DisplayPixels.h"
#include "platform/framework/ScrControl.h"
#include "saver/PreviewForm.h"
#include "saver/SaverForm.h"

namespace {

double Ms(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

class Steps {
 public:
  Steps() : wall_(Ms(CLOCK_MONOTONIC)), cpu_(Ms(CLOCK_THREAD_CPUTIME_ID)) {}
  void Done(const char* name) {
    const double wall = Ms(CLOCK_MONOTONIC);
    const double cpu = Ms(CLOCK_THREAD_CPUTIME_ID);
    std::fprintf(stderr, "step %s ms %.2f cpu_ms %.2f rss_kB %ld\n", name, wall - wall_, cpu - cpu_, RssKb());
    wall_ = wall;
    cpu_ = cpu;
  }

 private:
  double wall_;
  double cpu_;
};

struct Run {
  double startupMs = 0;
  double cpuMs = 0;
  double peakMB = 0;
  std::map<std::string, std::vector<double>> steps;  // "ConfigForm ms" -> its value
};

// Starts `args` (program first), reads its output until it ends, and takes its figures.
Run RunOnce(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  const double start = Ms(CLOCK_MONOTONIC);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run run;
  std::istringstream lines(text);
  std::string line;
  bool painted = false;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "first-paint") {
      long long ns = 0;
      words >> ns;
      run.startupMs = static_cast<double>(ns) / 1e6 - start;
      painted = true;
    } else if (word == "step") {
      std::string name, key;
      double value = 0;
      words >> name;
      while (words >> key >> value) run.steps[name + "_" + key].push_back(value);
    }
  }
  if (!painted || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[0] + " did not report its first paint");
  const auto us = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  run.cpuMs = us(usage.ru_utime) + us(usage.ru_stime);
  run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int Compare(const std::string& self, int rounds, const std::string& bare) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> programs{
      {"bare", {bare}},
      {"saver", {self, "/s"}},
      {"saver_without_designer", {self, "--without-designer", "/s"}}};
  std::map<std::string, Run> all;
  try {
    // One unmeasured round, so that all start from warm caches.
    for (const auto& p : programs) RunOnce(p.second);
    for (int round = 0; round < rounds; ++round) {
      for (const auto& p : programs) {
        const Run run = RunOnce(p.second);
        Run& sum = all[p.first];
        sum.steps[p.first + "_ms"].push_back(run.startupMs);
        sum.steps[p.first + "_cpu_ms"].push_back(run.cpuMs);
        sum.steps[p.first + "_MB"].push_back(run.peakMB);
        for (const auto& [key, values] : run.steps)
          sum.steps[p.first + "_step_" + key].insert(sum.steps[p.first + "_step_" + key].end(),
                                                     values.begin(), values.end());
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "saver_startup_parts: %s\n", error.what());
    return 1;
  }
  for (const auto& [program, run] : all)
    for (const auto& [key, values] : run.steps) std::printf("%s %.2f\n", key.c_str(), Median(values));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--compare") == 0)
    return Compare(argv[0], std::atoi(argv[2]), argv[3]);
  bool designer = true;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--without-designer") == 0)
      designer = false;
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  Steps steps;
  const brisolet::platform::StartLine line =
      brisolet::platform::ReadStartLine(count, args.data(), std::getenv("XSCREENSAVER_WINDOW"));
  if (const std::optional<int> status = brisolet::platform::PrepareForQt(line, "bench")) return *status;
  steps.Done("prepare");
  QApplication qt(count, args.data());
  steps.Done("qt");
  brisolet::platform::TApplication::Seams seams;
  seams.command = line.command;
  brisolet::platform::TApplication app(std::move(seams));
  app.SetTitle(QStringLiteral("Brisolet Screen Saver Designer"));
  app.OnPresent = brisolet::bench::InstallFirstPaintProbe;
  steps.Done("application");
  try {
    if (designer) {
      app.CreateForm(brisolet::ConfigForm);
      steps.Done("ConfigForm");
    } else {
      // The controller that the designer's form carries, on its own.
      new brisolet::platform::TScrControl(&app, &app);
      steps.Done("ScrControl");
    }
    app.CreateForm(brisolet::SaverForm);
    steps.Done("SaverForm");
    app.CreateForm(brisolet::PreviewForm);
    steps.Done("PreviewForm");
    if (designer) {
      app.CreateForm(brisolet::AllertForm);
      steps.Done("AllertForm");
    }
    app.Run();
  } catch (const std::exception& error) {
    app.HandleException(error);
  } catch (...) {
    brisolet::platform::ReportUnknownException();
  }
  return 0;
}
