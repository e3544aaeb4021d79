// Watches one pixel of the X screen for a while, reading it back from the server about every half
// millisecond, and prints each change as "milliseconds r g b" (the first line at the start): what a
// viewer of that pixel saw, to tell the clips and pictures of a folder and the switches between
// them apart.
//
//   brisolet_e2e_pixel_watch X Y DURATION_MS

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s X Y DURATION_MS\n", argv[0]);
    return 2;
  }
  const auto x = static_cast<std::int16_t>(std::atoi(argv[1]));
  const auto y = static_cast<std::int16_t>(std::atoi(argv[2]));
  const double duration = std::atof(argv[3]);
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  const auto start = std::chrono::steady_clock::now();
  unsigned last = ~0U;
  for (;;) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > duration) break;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0U), nullptr);
    if (reply != nullptr) {
      const unsigned char* d = xcb_get_image_data(reply);
      const unsigned pixel =
          static_cast<unsigned>(d[0]) | static_cast<unsigned>(d[1]) << 8 | static_cast<unsigned>(d[2]) << 16;
      if (pixel != last) {
        std::printf("%.2f %u %u %u\n", ms, d[2], d[1], d[0]);
        std::fflush(stdout);
        last = pixel;
      }
      std::free(reply);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  xcb_disconnect(connection);
  return 0;
}
