// brisolet_e2e_start_draws SETTLE_MS PROGRAM [ARG...]: starts PROGRAM on $DISPLAY as a daemon
// would, watches the screen as an X client of its own (the Damage extension on the root window, raw
// rectangles: every drawing the server makes, the windows' backgrounds and every put of any
// connection), and SETTLE_MS milliseconds after the first drawing once a window of the program is
// mapped ends it with SIGTERM. Prints on stdout, for each top-level window of at least 100 x 100
// mapped meanwhile (the saver's, each cover), in the order of their maps:
//   window WxH+X+Y draws N   the drawings of all of that window until SIGTERM
// and then
//   status S                 the program's exit status (-1 when a signal ended it)
// It ends with 1 when the program showed nothing within 20 s or the server has no Damage.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

int Fail(const char* why) {
  std::fprintf(stderr, "brisolet_e2e_start_draws: %s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Fail("usage: brisolet_e2e_start_draws SETTLE_MS PROGRAM [ARG...]");
  const double settle = std::atof(argv[1]);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) return Fail("no X display");
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_extension_t damage{"DAMAGE", 0};
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &damage);
  if (ext == nullptr || ext->present == 0) return Fail("the X server has no DAMAGE");
  // The extension through xcb's generic requests: QueryVersion, then one damage object on the root.
  struct {
    std::uint8_t major, minor;
    std::uint16_t length;
    std::uint32_t clientMajor, clientMinor;
  } version{0, 0, 0, 1, 1};
  iovec parts[3];
  parts[2].iov_base = &version;
  parts[2].iov_len = sizeof version;
  xcb_protocol_request_t query{1, &damage, 0, 0};
  xcb_generic_error_t* error = nullptr;
  void* reply = xcb_wait_for_reply(c, xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &query), &error);
  if (reply == nullptr) return Fail("DAMAGE did not answer its version");
  std::free(reply);
  struct {
    std::uint8_t major, minor;
    std::uint16_t length;
    std::uint32_t damage, drawable;
    std::uint8_t level, pad[3];
  } create{0, 0, 0, xcb_generate_id(c), screen->root, 0, {0, 0, 0}};
  parts[2].iov_base = &create;
  parts[2].iov_len = sizeof create;
  xcb_protocol_request_t createRequest{1, &damage, 1, 1};
  xcb_send_request(c, 0, parts + 2, &createRequest);
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  // Everything the server reports before the program starts is not the program's.
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  while (xcb_generic_event_t* old = xcb_poll_for_event(c)) std::free(old);

  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  struct Window {
    xcb_window_t id;
    std::int16_t x, y;
    std::uint16_t w, h;
    bool mapped;
    int draws;
  };
  std::vector<Window> windows;
  std::vector<std::size_t> mappedOrder;  // indices into windows
  double firstDraw = -1;
  bool asked = false;
  int status = 0;
  const double start = NowMs();
  const auto report = [&](int code) {
    for (const std::size_t i : mappedOrder) {
      const Window& w = windows[i];
      std::printf("window %ux%u+%d+%d draws %d\n", w.w, w.h, w.x, w.y, w.draws);
    }
    std::printf("status %d\n", code);
  };
  for (;;) {
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {pidfd, POLLIN, 0}};
    poll(fds, pidfd >= 0 ? 2 : 1, 10);
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      const std::uint8_t type = event->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
        if (e->width >= 100 && e->height >= 100)
          windows.push_back({e->window, e->x, e->y, e->width, e->height, false, 0});
      } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        for (Window& w : windows)
          if (w.id == e->window) {
            w.x = e->x;
            w.y = e->y;
            w.w = e->width;
            w.h = e->height;
          }
      } else if (type == XCB_MAP_NOTIFY) {
        const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        for (std::size_t i = 0; i < windows.size(); ++i)
          if (windows[i].id == e->window && !windows[i].mapped) {
            windows[i].mapped = true;
            mappedOrder.push_back(i);
          }
      } else if (type == ext->first_event && !mappedOrder.empty() && !asked) {
        std::int16_t area[4];
        std::memcpy(area, reinterpret_cast<const std::uint8_t*>(event) + 16, sizeof area);
        if (firstDraw < 0) firstDraw = NowMs();
        for (Window& w : windows)
          if (w.mapped && area[0] == w.x && area[1] == w.y && area[2] == w.w && area[3] == w.h) ++w.draws;
      }
      std::free(event);
    }
    if (!asked && firstDraw >= 0 && NowMs() - firstDraw >= settle) {
      asked = true;
      kill(pid, SIGTERM);
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (NowMs() - start > 20000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      report(-1);
      return Fail("the program showed nothing within 20 s");
    }
  }
  report(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  xcb_disconnect(c);
  return 0;
}
