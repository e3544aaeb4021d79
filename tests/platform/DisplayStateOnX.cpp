// The X11 sources of DisplayState on a real X server (tests/e2e/power_e2e.sh runs this under an Xvfb
// of its own, case x_sources): the form's window fully covered by another program's window is
// "not shown", partly covered it is shown; the host's window the form was put inside unmapped is
// "not shown", mapped again shown. The other program is this test's own connection to the server.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <functional>

#include "platform/os/DisplayState.h"

namespace brisolet::platform {
namespace {

// Tests wait through this because what the X server does reaches Qt only as events, some time
// after the request. `done` is checked before each pass, so a condition that already holds returns
// at once. It may run many times and must not change anything. A false return means the time ran
// out, and the callers assert on it.
bool SpinUntil(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Another program: windows of a connection of its own.
class OtherProgram {
 public:
  // A null display name makes xcb take the server from DISPLAY. A failed connection comes back as
  // an object in an error state, not as null, which is why Connected() asks for the error.
  OtherProgram() : c_(xcb_connect(nullptr, nullptr)) {
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  }
  // The server destroys the windows of a connection that closes, so no test destroys its own.
  ~OtherProgram() { xcb_disconnect(c_); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  bool Connected() const { return xcb_connection_has_error(c_) == 0; }

  // The window is created unmapped, so it covers nothing until Map(). With overrideRedirect a
  // window manager leaves its place and stacking alone, and the tests count on the exact geometry.
  xcb_window_t Window(int x, int y, int w, int h, bool overrideRedirect) {
    const xcb_window_t window = xcb_generate_id(c_);
    // The values must stand in the order of their mask bits: back pixel before override-redirect.
    const std::uint32_t values[] = {0x00ff00u, overrideRedirect ? 1u : 0u};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen_->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    Sync();
    return window;
  }
  void Map(xcb_window_t window) {
    xcb_map_window(c_, window);
    // A window mapped again returns to its old place in the stack, so it is raised explicitly to
    // lie over the form.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    Sync();
  }
  void Unmap(xcb_window_t window) {
    xcb_unmap_window(c_, window);
    Sync();
  }
  // A round trip: the server handles one connection's requests in order, so once this reply is
  // here the earlier ones have been carried out. The reply is the caller's to free. Qt still has
  // to read its own events afterwards.
  void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

 private:
  xcb_connection_t* c_;
  xcb_screen_t* screen_ = nullptr;
};

class DisplayStateOnX : public testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs an X server";
    ASSERT_TRUE(other_.Connected());
  }
  OtherProgram other_;
};

TEST_F(DisplayStateOnX, AWindowFullyCoveredIsNotShownAndPartlyCoveredIs) {
  QWidget form(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
  form.setGeometry(100, 100, 400, 300);
  form.show();
  ASSERT_TRUE(SpinUntil([&] { return form.windowHandle() != nullptr && form.windowHandle()->isExposed(); }));
  DisplayState& state = DisplayState::Of(&form);
  WatchDisplay(&form, state);

  // This covers x and y from 0 to 299, the form x 100 to 499 and y 100 to 399: a 200 by 200 corner
  // is hidden, the rest stays in view.
  const xcb_window_t part = other_.Window(0, 0, 300, 300, true);
  other_.Map(part);
  // No change is expected, so there is no condition to wait for; events get up to 200 ms to bring
  // a wrong one.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_TRUE(state.Shown()) << "partly covered, it is still seen";

  const xcb_window_t whole = other_.Window(50, 50, 600, 500, true);
  other_.Map(whole);
  ASSERT_TRUE(SpinUntil([&] { return !state.Shown(); })) << "fully covered, still shown";
  // Equality, not a bit test: Covered must be the only reason.
  EXPECT_EQ(state.Reasons(), unsigned{DisplayState::Covered});

  // `part` is still mapped, so this goes back to partly covered, not to uncovered.
  other_.Unmap(whole);
  ASSERT_TRUE(SpinUntil([&] { return state.Shown(); })) << "uncovered, still not shown";
  other_.Unmap(part);
}

TEST_F(DisplayStateOnX, AHostsWindowUnmappedIsNotShownAndMappedAgainIs) {
  const xcb_window_t host = other_.Window(20, 20, 320, 240, true);
  other_.Map(host);
  // Our window inside the host's, as the framework puts a form into a host's window.
  QWidget form(nullptr, Qt::FramelessWindowHint);
  form.setAttribute(Qt::WA_NativeWindow);
  form.setGeometry(0, 0, 320, 240);
  // Asking for the id creates the native window, so there is a windowHandle() to reparent before
  // the first show.
  form.winId();
  QWindow* foreign = QWindow::fromWinId(host);
  form.windowHandle()->setParent(foreign);
  form.windowHandle()->setPosition(0, 0);
  form.show();
  ASSERT_TRUE(SpinUntil([&] { return form.windowHandle()->isExposed(); }));
  DisplayState& state = DisplayState::Of(&form);
  WatchDisplay(&form, state);
  EXPECT_TRUE(state.Shown());

  other_.Unmap(host);
  ASSERT_TRUE(SpinUntil([&] { return !state.Shown(); })) << "the host's window unmapped, still shown";
  // Only this bit is tested, so another reason may hold beside it.
  EXPECT_NE(state.Reasons() & DisplayState::HostHidden, 0u);

  other_.Map(host);
  ASSERT_TRUE(SpinUntil([&] { return state.Shown(); })) << "mapped again, still not shown";
  form.hide();
  // The form's window is a child of `foreign` and would be deleted with it, so it is taken out
  // first. Deleting the wrapper leaves the host's window to its own connection.
  form.windowHandle()->setParent(nullptr);
  delete foreign;
}

TEST_F(DisplayStateOnX, AHostsWindowUnmappedBeforeTheWatchIsNotShownFromTheStart) {
  const xcb_window_t host = other_.Window(20, 20, 320, 240, true);
  QWidget form(nullptr, Qt::FramelessWindowHint);
  form.setAttribute(Qt::WA_NativeWindow);
  form.setGeometry(0, 0, 320, 240);
  form.winId();
  QWindow* foreign = QWindow::fromWinId(host);
  form.windowHandle()->setParent(foreign);
  form.show();
  DisplayState& state = DisplayState::Of(&form);
  WatchDisplay(&form, state);
  // No events are processed between the watch and this check, so WatchDisplay itself must find out
  // that the host is unmapped.
  EXPECT_EQ(state.Reasons(), unsigned{DisplayState::HostHidden});
  other_.Map(host);
  ASSERT_TRUE(SpinUntil([&] { return state.Shown(); }));
  form.hide();
  form.windowHandle()->setParent(nullptr);
  delete foreign;
}

}  // namespace
}  // namespace brisolet::platform
