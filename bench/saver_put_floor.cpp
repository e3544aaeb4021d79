// The X server's floor for one image tick: the barest X client putting R's pixels once every 50 ms,
// as the saver's ticks do -- a 220 x 180 picture in shared memory (MIT-SHM), put onto a full-screen
// window at a place that moves 5 and 3 pixels a tick, with no completion asked for and nothing else
// sent. bench/run-saver-bench.sh counts the X server's CPU while it runs, beside the saver's.
//
//   saver_put_floor [WIDTH HEIGHT]

#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const int w = argc > 2 ? std::atoi(argv[1]) : 220;
  const int h = argc > 2 ? std::atoi(argv[2]) : 180;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (screen->root_depth != 24) {
    std::fprintf(stderr, "needs a 24-bit screen\n");
    return 1;
  }
  const int sw = screen->width_in_pixels;
  const int sh = screen->height_in_pixels;
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[2] = {screen->black_pixel, 1};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, static_cast<std::uint16_t>(sw),
                    static_cast<std::uint16_t>(sh), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(c, window);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const std::uint32_t noExposures = 0;
  xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return 1;
  auto* base = static_cast<std::uint8_t*>(shmat(id, nullptr, 0));
  for (std::size_t i = 0; i < bytes; ++i) base[i] = static_cast<std::uint8_t>(i * 7);
  const xcb_shm_seg_t seg = xcb_generate_id(c);
  xcb_shm_attach(c, seg, static_cast<std::uint32_t>(id), 1);
  shmctl(id, IPC_RMID, nullptr);
  xcb_flush(c);
  int x = (sw - w) / 2, y = (sh - h) / 2, dx = 5, dy = 3;
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (;;) {
    next.tv_nsec += 50'000'000;
    if (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    if (x + dx < 0 || x + dx > sw - w) dx = -dx;
    if (y + dy < 0 || y + dy > sh - h) dy = -dy;
    x += dx;
    y += dy;
    xcb_shm_put_image(c, window, gc, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0, 0,
                      static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                      static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 24,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, seg, 0);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) std::free(event);
    if (xcb_connection_has_error(c) != 0) return 1;
  }
}
