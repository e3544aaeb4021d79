// A tiny X client that plays the part of a monitor layout: it cuts the X screen into monitors the
// way a multi-monitor graphics card reports them (RandR 1.5 monitors, which is what Qt reads its
// screens from), so that a test can plug monitors in and out of an Xvfb while our program runs.
// The X server keeps a client's monitors only while that client is connected, so this one stays
// and obeys commands read line by line from stdin:
//   monitor NAME W H X Y [primary] [output]   adds NAME, or replaces the monitor of that name;
//                                             "output" hands it the screen's output, so that the
//                                             server no longer reports the whole screen as a
//                                             monitor of its own
//   move NAME W H X Y [primary] [output]      gives NAME another place or size: the server
//                                             refuses to replace a monitor, so this deletes and
//                                             adds it in one go, before a client can look
//   delete NAME                               unplugs NAME
//   quit                                      ends (and every monitor it made goes)
// Each command is answered with "ok" once the X server has done it, or "error N".
//
// The requests are sent raw (libxcb's core, without the RandR binding), from the extension's
// protocol description: GetScreenResources (8), SetMonitor (43), DeleteMonitor (44).

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_extension_t g_randr = {"RANDR", 0};

constexpr std::uint8_t kGetScreenResources = 8;
constexpr std::uint8_t kSetMonitor = 43;
constexpr std::uint8_t kDeleteMonitor = 44;

struct GetScreenResourcesRequest {
  std::uint8_t major, minor;
  std::uint16_t length;
  std::uint32_t window;
};

struct SetMonitorRequest {
  std::uint8_t major, minor;
  std::uint16_t length;
  std::uint32_t window;
  // MONITORINFO
  std::uint32_t name;
  std::uint8_t primary, automatic;
  std::uint16_t noutput;
  std::int16_t x, y;
  std::uint16_t width, height;
  std::uint32_t mmWidth, mmHeight;
  std::uint32_t output;  // sent only when noutput is 1
};

struct DeleteMonitorRequest {
  std::uint8_t major, minor;
  std::uint16_t length;
  std::uint32_t window;
  std::uint32_t name;
};

enum class Kind { Reply, Checked, Unchecked };

unsigned Send(xcb_connection_t* c, std::uint8_t opcode, void* request, std::size_t size, Kind kind) {
  iovec parts[4] = {};
  parts[2].iov_base = request;
  parts[2].iov_len = size;
  xcb_protocol_request_t info = {1, &g_randr, opcode,
                                 kind == Kind::Reply ? std::uint8_t{1} : std::uint8_t{0}};
  return xcb_send_request(c, kind == Kind::Checked ? XCB_REQUEST_CHECKED : 0, parts + 2, &info);
}

// The first output of the screen, or 0.
std::uint32_t FirstOutput(xcb_connection_t* c, xcb_window_t root) {
  GetScreenResourcesRequest request = {0, 0, 0, root};
  const unsigned sequence = Send(c, kGetScreenResources, &request, sizeof request, Kind::Reply);
  xcb_generic_error_t* error = nullptr;
  void* reply = xcb_wait_for_reply(c, sequence, &error);
  std::free(error);
  if (reply == nullptr) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(reply);
  std::uint16_t crtcs = 0, outputs = 0;
  std::memcpy(&crtcs, bytes + 16, 2);
  std::memcpy(&outputs, bytes + 18, 2);
  std::uint32_t output = 0;
  if (outputs > 0) std::memcpy(&output, bytes + 32 + 4 * crtcs, 4);
  std::free(reply);
  return output;
}

std::uint32_t Atom(xcb_connection_t* c, const std::string& name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  if (reply == nullptr) return 0;
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}

void Answer(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  xcb_generic_error_t* error = xcb_request_check(c, cookie);
  if (error != nullptr) {
    std::printf("error %d\n", error->error_code);
    std::free(error);
  } else {
    std::printf("ok\n");
  }
  std::fflush(stdout);
}

}  // namespace

int main() {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c) != 0) {
    std::fprintf(stderr, "monitors: no X server\n");
    return 1;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  const xcb_window_t root = it.data->root;
  const std::uint32_t screenOutput = FirstOutput(c, root);
  std::printf("ready\n");
  std::fflush(stdout);

  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    char name[64] = {};
    char flag1[16] = {}, flag2[16] = {};
    int w = 0, h = 0, x = 0, y = 0;
    char verb[16] = {};
    const int n =
        std::sscanf(line, "%15s %63s %d %d %d %d %15s %15s", verb, name, &w, &h, &x, &y, flag1, flag2);
    const bool move = std::strcmp(verb, "move") == 0;
    if (n >= 6 && (move || std::strcmp(verb, "monitor") == 0)) {
      const std::string flags = std::string(flag1) + " " + flag2;
      const bool primary = flags.find("primary") != std::string::npos;
      const bool output = flags.find("output") != std::string::npos && screenOutput != 0;
      SetMonitorRequest request = {};
      request.window = root;
      request.name = Atom(c, name);
      request.primary = primary ? 1 : 0;
      request.noutput = output ? 1 : 0;
      request.x = static_cast<std::int16_t>(x);
      request.y = static_cast<std::int16_t>(y);
      request.width = static_cast<std::uint16_t>(w);
      request.height = static_cast<std::uint16_t>(h);
      // 96 dots per inch.
      request.mmWidth = static_cast<std::uint32_t>(w * 254 / 960);
      request.mmHeight = static_cast<std::uint32_t>(h * 254 / 960);
      request.output = screenOutput;
      const std::size_t size = sizeof request - (output ? 0 : sizeof request.output);
      if (move) {
        // Unchecked, so that both requests reach the server together.
        DeleteMonitorRequest gone = {0, 0, 0, root, request.name};
        Send(c, kDeleteMonitor, &gone, sizeof gone, Kind::Unchecked);
      }
      Answer(c, {Send(c, kSetMonitor, &request, size, Kind::Checked)});
    } else if (std::sscanf(line, "delete %63s", name) == 1) {
      DeleteMonitorRequest request = {0, 0, 0, root, Atom(c, name)};
      Answer(c, {Send(c, kDeleteMonitor, &request, sizeof request, Kind::Checked)});
    } else if (std::strncmp(line, "quit", 4) == 0) {
      break;
    } else {
      std::printf("unknown\n");
      std::fflush(stdout);
    }
  }
  xcb_disconnect(c);
  return 0;
}
