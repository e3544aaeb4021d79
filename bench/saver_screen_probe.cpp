// Watches one pixel of the screen, as the X server holds it, for a while and prints every change:
// "milliseconds r g b", the first line at the start. The saver benchmark uses it to see a video's
// loop point as the screen shows it.
//
//   saver_screen_probe X Y DURATION_MS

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
  const int x = std::atoi(argv[1]);
  const int y = std::atoi(argv[2]);
  const int duration = std::atoi(argv[3]);
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c) != 0) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  const xcb_window_t root = it.data->root;
  const auto start = std::chrono::steady_clock::now();
  unsigned last = 0xffffffffU;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    if (ms > duration) break;
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(x),
                                          static_cast<int16_t>(y), 1, 1, ~0U),
                            nullptr);
    if (reply != nullptr) {
      const unsigned char* d = xcb_get_image_data(reply);
      const unsigned pixel =
          static_cast<unsigned>(d[0]) | static_cast<unsigned>(d[1]) << 8 | static_cast<unsigned>(d[2]) << 16;
      if (pixel != last) {
        std::printf("%.2f %u %u %u\n", ms, d[2], d[1], d[0]);
        last = pixel;
      }
      std::free(reply);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  xcb_disconnect(c);
  return 0;
}
