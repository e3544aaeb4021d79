// Start-up and end of "brisolet /s" as a daemon that starts the saver meets them: the real
// executable started by fork and exec on an Xvfb of the benchmark's own, watched from outside by
// this program as a separate X client, against the barest Qt program that shows a black
// full-screen window (bench/bare_window.cpp, ended on SIGTERM by its event loop as the saver is)
// measured in the same run, in interleaved rounds.
//
//   saver_process_bench [--rounds N] [--settle MS] [--also NAME=PROGRAM]... BRISOLET BARE_WINDOW
//
// --also adds another build of the program as a case of its own in the same rounds (an earlier
// build, to measure a change before and after in one run).
//
// Each run, from the fork:
//   mapped        the program's full-screen window mapped (its map notification to this client);
//   first paint   the first drawing the X server reports on the screen once the program's
//                 full-screen window is mapped (the Damage extension on the root window, raw
//                 rectangles: the window's own background painted by the server counts, as do
//                 puts, over any connection of the program's);
//   exit          from SIGTERM, sent MS milliseconds (default 300) after the first paint, to the
//                 process reaped;
//   end           first paint + exit: the whole run of a saver ended as soon as it shows;
//   X server CPU  the Xvfb's CPU time over the run (its threads' scheduler statistics, in ns);
//   program CPU   the process's own (user + system);
//   full-screen draws   the rectangles of the whole screen the server drew before the end (a
//                 put of the whole window, or its background painted).
// The saver runs as a first run finds it: no stored design, so video mode with no video, a black
// screen and nothing running. Prints medians as "case.figure value" lines and the
// ratios against the bare window, with the goal of 1.1 for first paint, exit and X server CPU.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The CPU time of every thread of `pid`, in ms, from the scheduler's own count (ns resolution,
// where /proc's stat has ticks of 10 ms).
double ProcessCpuMs(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  double ms = 0;
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return 0;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
    unsigned long long ns = 0;
    if (stat >> ns) ms += static_cast<double>(ns) / 1e6;
  }
  closedir(dir);
  return ms;
}

// An Xvfb of the benchmark's own, 1920 x 1080.
pid_t StartXvfb(std::string& display) {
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
  display = ":" + number;
  return pid;
}

// The watcher: the Damage extension spoken through xcb's generic request interface (Debian ships
// no libxcb-damage headers in the packages the project installs).
class Watcher {
 public:
  explicit Watcher(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_) != 0) throw std::runtime_error("cannot connect to " + display);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    root_ = screen->root;
    width_ = screen->width_in_pixels;
    height_ = screen->height_in_pixels;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &damage_);
    if (ext == nullptr || ext->present == 0) throw std::runtime_error("the X server has no DAMAGE");
    damageEvent_ = ext->first_event;
    // QueryVersion first: the server answers nothing else of the extension before it.
    struct {
      std::uint8_t major, minor;
      std::uint16_t length;
      std::uint32_t clientMajor, clientMinor;
    } version{0, 0, 0, 1, 1};
    iovec parts[3];
    parts[2].iov_base = &version;
    parts[2].iov_len = sizeof version;
    xcb_protocol_request_t query{1, &damage_, 0, 0};
    const unsigned int seq = xcb_send_request(c_, XCB_REQUEST_CHECKED, parts + 2, &query);
    xcb_generic_error_t* error = nullptr;
    void* reply = xcb_wait_for_reply(c_, seq, &error);
    if (reply == nullptr) throw std::runtime_error("DAMAGE did not answer its version");
    std::free(reply);
    // One damage object on the root window, raw rectangles: every drawing on the screen, whichever
    // window or connection it comes from.
    struct {
      std::uint8_t major, minor;
      std::uint16_t length;
      std::uint32_t damage, drawable;
      std::uint8_t level, pad[3];
    } create{0, 0, 0, xcb_generate_id(c_), root_, 0, {0, 0, 0}};
    parts[2].iov_base = &create;
    parts[2].iov_len = sizeof create;
    xcb_protocol_request_t createRequest{1, &damage_, 1, 1};
    xcb_send_request(c_, 0, parts + 2, &createRequest);
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
  }
  ~Watcher() { xcb_disconnect(c_); }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  struct Seen {
    double mappedMs = -1;      // the full-screen window mapped
    double firstPaintMs = -1;  // the first drawing after that
    int fullScreenDraws = 0;   // before the end was asked for
    bool ending = false;
  };

  // Handles the events that have come, stamping them with `now`.
  void Read(Seen& seen, double now) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      const std::uint8_t type = event->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
        if (e->parent == root_ && e->width == width_ && e->height == height_)
          fullScreen_.push_back(e->window);
      } else if (type == XCB_MAP_NOTIFY) {
        const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (seen.mappedMs < 0 &&
            std::find(fullScreen_.begin(), fullScreen_.end(), e->window) != fullScreen_.end())
          seen.mappedMs = now;
        if (verbose_) std::fprintf(stderr, "  %.2f map %x\n", now, e->window);
      } else if (type == damageEvent_) {
        // DamageNotify: the area lies at bytes 16..23 (x, y, width, height).
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(event);
        std::int16_t area[4];
        std::memcpy(area, bytes + 16, sizeof area);
        if (verbose_)
          std::fprintf(stderr, "  %.2f damage %dx%d+%d+%d\n", now, area[2], area[3], area[0], area[1]);
        if (seen.mappedMs >= 0 && !seen.ending) {
          if (seen.firstPaintMs < 0) seen.firstPaintMs = now;
          if (area[0] == 0 && area[1] == 0 && area[2] == width_ && area[3] == height_) ++seen.fullScreenDraws;
        }
      }
      std::free(event);
    }
  }
  int Fd() const { return xcb_get_file_descriptor(c_); }
  void Forget() { fullScreen_.clear(); }

 private:
  xcb_extension_t damage_{"DAMAGE", 0};
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  std::uint16_t width_ = 0;
  std::uint16_t height_ = 0;
  std::uint8_t damageEvent_ = 0;
  std::vector<xcb_window_t> fullScreen_;
  bool verbose_ = std::getenv("BRISOLET_BENCH_VERBOSE") != nullptr;
};

struct Figures {
  double mapped = 0, firstPaint = 0, exit = 0, end = 0, xCpu = 0, cpu = 0, draws = 0;
};

Figures RunOnce(Watcher& watcher, pid_t xvfb, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env, double settleMs) {
  watcher.Forget();
  const double xBefore = ProcessCpuMs(xvfb);
  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Watcher::Seen seen;
  double termAt = -1;
  int status = 0;
  rusage usage{};
  // The child's end wakes the loop at once (a pidfd), as the X server's events do.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) throw std::runtime_error("pidfd_open");
  for (;;) {
    pollfd fds[2] = {{watcher.Fd(), POLLIN, 0}, {pidfd, POLLIN, 0}};
    int timeout = 1000;
    if (termAt < 0 && seen.firstPaintMs >= 0)
      timeout = std::max(0, static_cast<int>(seen.firstPaintMs + settleMs - NowMs()) + 1);
    poll(fds, 2, timeout);
    const double now = NowMs();
    watcher.Read(seen, now);
    if (termAt < 0 && seen.firstPaintMs >= 0 && now - seen.firstPaintMs >= settleMs) {
      seen.ending = true;
      kill(pid, SIGTERM);
      termAt = NowMs();
    }
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (now - start > 20000) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      close(pidfd);
      throw std::runtime_error(args[0] + " showed nothing within 20 s");
    }
  }
  close(pidfd);
  const double ended = NowMs();
  // Whatever the server still reports of the run.
  usleep(20000);
  watcher.Read(seen, NowMs());
  if (termAt < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[0] + " ended before its first paint, or not with status 0");
  Figures f;
  f.mapped = seen.mappedMs - start;
  f.firstPaint = seen.firstPaintMs - start;
  f.exit = ended - termAt;
  f.end = f.firstPaint + f.exit;
  f.xCpu = ProcessCpuMs(xvfb) - xBefore;
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  f.cpu = ms(usage.ru_utime) + ms(usage.ru_stime);
  f.draws = seen.fullScreenDraws;
  return f;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Case {
  std::string name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  double settle = 300;
  std::vector<std::string> programs;
  std::vector<std::pair<std::string, std::string>> also;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--settle") == 0 && i + 1 < argc)
      settle = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--also") == 0 && i + 1 < argc &&
             std::strchr(argv[i + 1], '=') != nullptr) {
      const std::string named = argv[++i];
      also.emplace_back(named.substr(0, named.find('=')), named.substr(named.find('=') + 1));
    } else
      programs.emplace_back(argv[i]);
  }
  if (programs.size() != 2 || rounds < 1) {
    std::fprintf(stderr,
                 "usage: %s [--rounds N] [--settle MS] [--also NAME=PROGRAM]... BRISOLET BARE_WINDOW\n",
                 argv[0]);
    return 2;
  }
  char folder[] = "/tmp/brisolet-process-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::filesystem::path work(folder);
  std::filesystem::create_directories(work / "first-run");
  setenv("XDG_RUNTIME_DIR", folder, 1);
  int rc = 0;
  std::string display;
  pid_t xvfb = -1;
  try {
    xvfb = StartXvfb(display);
    setenv("DISPLAY", display.c_str(), 1);
    Watcher watcher(display);
    std::vector<Case> cases{
        {"bare", {programs[1], "--end-on-term"}, {}},
        {"first_run", {programs[0], "/s"}, {{"XDG_CONFIG_HOME", (work / "first-run").string()}}},
    };
    for (const auto& [name, program] : also)
      cases.push_back({name, {program, "/s"}, {{"XDG_CONFIG_HOME", (work / "first-run").string()}}});
    std::map<std::string, std::map<std::string, std::vector<double>>> all;
    // One unmeasured round, so that all start from warm caches.
    for (const Case& c : cases) RunOnce(watcher, xvfb, c.args, c.env, settle);
    for (int round = 0; round < rounds; ++round) {
      for (const Case& c : cases) {
        const Figures f = RunOnce(watcher, xvfb, c.args, c.env, settle);
        auto& m = all[c.name];
        m["mapped_ms"].push_back(f.mapped);
        m["first_paint_ms"].push_back(f.firstPaint);
        m["exit_ms"].push_back(f.exit);
        m["end_ms"].push_back(f.end);
        m["x_cpu_ms"].push_back(f.xCpu);
        m["cpu_ms"].push_back(f.cpu);
        m["full_screen_draws"].push_back(f.draws);
      }
    }
    std::printf("(%d rounds, interleaved, medians; load average at the end: ", rounds);
    std::ifstream load("/proc/loadavg");
    std::string l1;
    load >> l1;
    std::printf("%s)\n", l1.c_str());
    for (const Case& c : cases)
      for (const auto& [figure, values] : all[c.name])
        std::printf("%s.%s %.2f\n", c.name.c_str(), figure.c_str(), Median(values));
    for (const Case& c : cases) {
      if (c.name == "bare") continue;
      for (const char* figure : {"mapped_ms", "first_paint_ms", "exit_ms", "end_ms", "x_cpu_ms", "cpu_ms"}) {
        const double ratio = Median(all[c.name][figure]) / Median(all["bare"][figure]);
        const bool goal = std::strcmp(figure, "first_paint_ms") == 0 || std::strcmp(figure, "exit_ms") == 0 ||
                          std::strcmp(figure, "x_cpu_ms") == 0;
        std::printf("%s/bare.%s %.2f%s\n", c.name.c_str(), figure, ratio,
                    goal ? (ratio <= 1.1 ? " (goal <= 1.1: met)" : " (goal <= 1.1: NOT met)") : "");
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "saver_process_bench: %s\n", error.what());
    rc = 1;
  }
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  std::filesystem::remove_all(work);
  return rc;
}
