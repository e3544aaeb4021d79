// A tiny X client standing in for a screen-saver host: it makes a top-level window of the given size
// with a magenta background (so a test sees what our program does not cover), prints its id in
// decimal, then obeys commands read line by line from stdin:
//   resize W H   resizes the window
//   destroy      destroys it
//   activate     names it the active window (_NET_ACTIVE_WINDOW of the root), as a window manager
//                would
//   quit         ends
// Each command is answered with "ok" once the X server has done it.

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  const auto width = static_cast<std::uint16_t>(std::atoi(argv[1]));
  const auto height = static_cast<std::uint16_t>(std::atoi(argv[2]));
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c) != 0) {
    std::fprintf(stderr, "xhost: no X server\n");
    return 1;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  xcb_screen_t* screen = it.data;

  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {0xff00ffu, 1u /* override-redirect: placed where we say */};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  static constexpr char kTitle[] = "StandInHost";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof kTitle - 1, kTitle);
  xcb_map_window(c, window);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  std::printf("%u\n", window);
  std::fflush(stdout);

  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    unsigned w = 0, h = 0;
    if (std::sscanf(line, "resize %u %u", &w, &h) == 2) {
      const std::uint32_t size[] = {w, h};
      xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    } else if (std::strncmp(line, "activate", 8) == 0) {
      static constexpr char kActive[] = "_NET_ACTIVE_WINDOW";
      xcb_intern_atom_reply_t* atom =
          xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kActive - 1, kActive), nullptr);
      if (atom != nullptr) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_WINDOW, 32, 1,
                            &window);
        std::free(atom);
      }
    } else if (std::strncmp(line, "destroy", 7) == 0) {
      xcb_destroy_window(c, window);
    } else if (std::strncmp(line, "quit", 4) == 0) {
      break;
    } else {
      std::printf("unknown\n");
      std::fflush(stdout);
      continue;
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("ok\n");
    std::fflush(stdout);
  }
  xcb_disconnect(c);
  return 0;
}
