// The power cases' X client (tests/e2e/power_e2e.sh):
//   PowerWindows cover X Y W H   makes another program's window there (override-redirect, a green
//                                background, unmapped), prints its id in decimal, then obeys commands
//                                read line by line from stdin: "map" (over every other window),
//                                "unmap", "quit"; each answered with "ok" once the X server has done it
//   PowerWindows saver-settings  prints the X server's own screen-saver settings (timeout, interval,
//                                prefer blanking, allow exposures), to be compared before and after
//                                a run of the program

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_connection_t* Connect(xcb_screen_t** screen) {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c) != 0) {
    std::fprintf(stderr, "PowerWindows: no X server\n");
    std::exit(1);
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  *screen = it.data;
  return c;
}

// Waits until the server has done what was asked before.
void Sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

int Cover(int argc, char** argv) {
  if (argc < 6) return 2;
  xcb_screen_t* screen = nullptr;
  xcb_connection_t* c = Connect(&screen);
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {0x00ff00u, 1u};
  xcb_create_window(
      c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(std::atoi(argv[2])),
      static_cast<std::int16_t>(std::atoi(argv[3])), static_cast<std::uint16_t>(std::atoi(argv[4])),
      static_cast<std::uint16_t>(std::atoi(argv[5])), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  static constexpr char kTitle[] = "PowerCover";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof kTitle - 1, kTitle);
  Sync(c);
  std::printf("%u\n", window);
  std::fflush(stdout);
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    if (std::strncmp(line, "map", 3) == 0) {
      xcb_map_window(c, window);
      const std::uint32_t above = XCB_STACK_MODE_ABOVE;
      xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    } else if (std::strncmp(line, "unmap", 5) == 0) {
      xcb_unmap_window(c, window);
    } else if (std::strncmp(line, "quit", 4) == 0) {
      break;
    } else {
      std::printf("unknown\n");
      std::fflush(stdout);
      continue;
    }
    Sync(c);
    std::printf("ok\n");
    std::fflush(stdout);
  }
  xcb_disconnect(c);
  return 0;
}

int SaverSettings() {
  xcb_screen_t* screen = nullptr;
  xcb_connection_t* c = Connect(&screen);
  xcb_get_screen_saver_reply_t* r = xcb_get_screen_saver_reply(c, xcb_get_screen_saver(c), nullptr);
  if (r == nullptr) return 1;
  std::printf("timeout %u interval %u prefer-blanking %u allow-exposures %u\n", r->timeout, r->interval,
              r->prefer_blanking, r->allow_exposures);
  std::free(r);
  xcb_disconnect(c);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "cover") == 0) return Cover(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "saver-settings") == 0) return SaverSettings();
  std::fprintf(stderr, "usage: %s cover X Y W H | saver-settings\n", argv[0]);
  return 2;
}
