// DisplayState: the reasons its sources tell add up to "not shown" and ShownChanged comes once for
// each turn from shown to not shown and back; Windows' display and session messages read as the
// reasons they are; and a held TScrTimer ticks nothing, on a fake clock.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "platform/framework/ScrTimer.h"
#include "platform/os/DisplayState.h"
#include "tests/support/FakeClock.h"

namespace brisolet::platform {
namespace {

using R = DisplayState::Reason;

// One call of DisplayState::Set: the reason, and whether it begins (true) or ends (false).
struct Step {
  R reason;
  bool holds;
};

// A row gives the calls in order and what must be heard of them; the name becomes part of the
// test's name.
struct ReasonsCase {
  const char* name;
  std::vector<Step> steps;
  // ShownChanged as it came, "+" shown and "-" not shown, and whether it is shown at the end.
  std::string told;
  bool shownAtEnd;
};

// In TwoReasonsAtOnceTurnItOnce, Covered begins and tells "-"; DisplayOff begins and Covered ends
// without a word, since one reason still holds; only the end of DisplayOff tells "+". Reasons are
// therefore held as a set and not counted: the same one set twice needs one end.
const ReasonsCase kReasonsCases[] = {
    {"DisplayOffAndOnAgain", {{R::DisplayOff, true}, {R::DisplayOff, false}}, "-+", true},
    {"TwoReasonsAtOnceTurnItOnce",
     {{R::Covered, true}, {R::DisplayOff, true}, {R::Covered, false}, {R::DisplayOff, false}},
     "-+",
     true},
    {"TheSameWordTwiceTellsNothingMore", {{R::HostHidden, true}, {R::HostHidden, true}}, "-", false},
    {"AnEndWithoutABeginningTellsNothing", {{R::SessionLocked, false}}, "", true},
    {"OneReasonEndsWhileAnotherHolds",
     {{R::Covered, true}, {R::SessionLocked, true}, {R::Covered, false}},
     "-",
     false},
};

class DisplayStateReasons : public testing::TestWithParam<ReasonsCase> {};

TEST_P(DisplayStateReasons, AddUp) {
  const ReasonsCase& c = GetParam();
  DisplayState state;
  std::string told;
  QObject::connect(&state, &DisplayState::ShownChanged, [&](bool shown) {
    told += shown ? "+" : "-";
    // A listener that asks the state from inside the signal must get the new answer, so the state
    // has to change before the signal goes out.
    EXPECT_EQ(shown, state.Shown()) << "told after the change";
  });
  EXPECT_TRUE(state.Shown());
  for (const Step& s : c.steps) state.Set(s.reason, s.holds);
  EXPECT_EQ(told, c.told);
  EXPECT_EQ(state.Shown(), c.shownAtEnd);
  // Shown() and Reasons() must agree: shown exactly when no reason is left.
  EXPECT_EQ(state.Reasons() == 0, c.shownAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayStateReasons, testing::ValuesIn(kReasonsCases),
                         [](const testing::TestParamInfo<ReasonsCase>& i) {
                           // googletest takes only letters, digits and underscores here, and each
                           // name must be unique within the suite.
                           return std::string(i.param.name);
                         });

// Of() gives the same object for the same widget each time, so code that sets a reason and code
// that listens meet in one state, and a reason set for one form does not reach another.
TEST(DisplayState, AFormHasOneOfItsOwn) {
  QWidget form;
  QWidget other;
  DisplayState& first = DisplayState::Of(&form);
  EXPECT_EQ(&DisplayState::Of(&form), &first);
  EXPECT_NE(&DisplayState::Of(&other), &first);
  first.Set(R::Covered, true);
  EXPECT_TRUE(DisplayState::Of(&other).Shown());
}

TEST(DisplayState, OnTheOffscreenPlatformNoSourceTellsAnything) {
  QWidget form;
  form.show();
  DisplayState& state = DisplayState::Of(&form);
  WatchDisplay(&form, state);
  // Hiding the form is no reason by itself: Shown() tells what the sources said, not whether the
  // widget is visible.
  form.hide();
  EXPECT_TRUE(state.Shown());
}

struct MessageCase {
  const char* name;
  std::uint32_t message;
  std::uintptr_t wparam;
  // Whether the power setting that changed is the display's. With the same message and data 0,
  // DisplayOff is read but AnotherPowerSetting is not.
  bool consoleDisplay;
  // The display's new state, looked at for the power setting only: 0 is off, 1 on and 2 dimmed,
  // and dimmed counts as on.
  std::uint32_t data;
  // Whether the message says anything about the display or the session. Where this is false,
  // `reason` and `holds` are fillers that are not compared.
  bool read;
  R reason;
  bool holds;
};

// WM_POWERBROADCAST 0x218 with PBT_POWERSETTINGCHANGE 0x8013; WM_WTSSESSION_CHANGE 0x2b1 with
// WTS_SESSION_LOCK 7 and WTS_SESSION_UNLOCK 8.
const MessageCase kMessageCases[] = {
    {"DisplayOff", 0x218, 0x8013, true, 0, true, R::DisplayOff, true},
    {"DisplayOn", 0x218, 0x8013, true, 1, true, R::DisplayOff, false},
    {"DisplayDimmedIsStillSeen", 0x218, 0x8013, true, 2, true, R::DisplayOff, false},
    {"AnotherPowerSetting", 0x218, 0x8013, false, 0, false, R::DisplayOff, false},
    {"ResumeFromSleep", 0x218, 0x12, false, 0, false, R::DisplayOff, false},
    {"SessionLocked", 0x2b1, 7, false, 0, true, R::SessionLocked, true},
    {"SessionUnlocked", 0x2b1, 8, false, 0, true, R::SessionLocked, false},
    {"ConsoleConnected", 0x2b1, 1, false, 0, false, R::SessionLocked, false},
    {"AnotherMessage", 0x0f, 0, false, 0, false, R::DisplayOff, false},
};

class WindowsDisplayMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(WindowsDisplayMessage, Reads) {
  const MessageCase& c = GetParam();
  const std::optional<DisplayWord> word =
      ReadWindowsDisplayMessage(c.message, c.wparam, c.consoleDisplay, c.data);
  ASSERT_EQ(word.has_value(), c.read);
  // An unread message that was expected to be unread ends here, before the empty optional could be
  // dereferenced.
  if (!word) return;
  EXPECT_EQ(word->reason, c.reason);
  EXPECT_EQ(word->holds, c.holds);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsDisplayMessage, testing::ValuesIn(kMessageCases),
                         [](const testing::TestParamInfo<MessageCase>& i) {
                           return std::string(i.param.name);
                         });

TEST(ScrTimerHeld, TicksNothingWhileHeldAndGoesOnAtOnceWhenLetGo) {
  test_support::FakeClock clock;
  TScrTimer timer(nullptr, clock);
  int ticks = 0;
  timer.SetInterval(100);
  timer.SetOnTimer([&] { ++ticks; });
  // The first tick is due at once, without waiting an interval; the second comes after 100 ms,
  // which makes the two asserted below.
  clock.Advance(0);
  clock.Advance(100);
  ASSERT_EQ(ticks, 2);
  // Holding is kept apart from Enabled(): the timer stops running and takes back its wake-up,
  // while the form's setting is untouched.
  timer.SetHeld(true);
  EXPECT_TRUE(timer.Held());
  EXPECT_FALSE(timer.Running());
  EXPECT_TRUE(timer.Enabled()) << "the form's own setting stays";
  EXPECT_EQ(clock.Pending(), 0) << "no wake-up asked for";
  clock.Advance(60000);
  EXPECT_EQ(ticks, 2) << "a minute held: no tick";
  // The 600 intervals that went by while held are not made up for: one tick comes at once, and the
  // next interval counts from that tick, so 99 ms bring nothing and 1 ms more brings the next.
  timer.SetHeld(false);
  clock.Advance(0);
  EXPECT_EQ(ticks, 3) << "let go: a tick at once";
  clock.Advance(99);
  EXPECT_EQ(ticks, 3);
  clock.Advance(1);
  EXPECT_EQ(ticks, 4) << "then every interval";
}

// A tick needs both: enabled and not held. Letting go must not start a disabled timer, and
// enabling must not start a held one; the order of the two calls makes no difference.
TEST(ScrTimerHeld, ADisabledTimerLetGoStaysStill) {
  test_support::FakeClock clock;
  TScrTimer timer(nullptr, clock);
  int ticks = 0;
  timer.SetOnTimer([&] { ++ticks; });
  timer.SetEnabled(false);
  timer.SetHeld(true);
  timer.SetHeld(false);
  clock.Advance(1000);
  EXPECT_EQ(ticks, 0);
  timer.SetHeld(true);
  timer.SetEnabled(true);
  clock.Advance(1000);
  EXPECT_EQ(ticks, 0) << "enabled while held: still nothing";
  timer.SetHeld(false);
  clock.Advance(0);
  EXPECT_EQ(ticks, 1);
}

TEST(ScrTimerHeld, HeldFromInsideItsOwnTickTicksNoMore) {
  test_support::FakeClock clock;
  TScrTimer timer(nullptr, clock);
  int ticks = 0;
  timer.SetInterval(50);
  timer.SetOnTimer([&] {
    // The hold comes while the timer is still inside its own callback, so it must not ask for the
    // next wake-up once the callback returns. The rest of the 1000 ms would otherwise bring many
    // more ticks at 50 ms each.
    if (++ticks == 2) timer.SetHeld(true);
  });
  clock.Advance(1000);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(clock.Pending(), 0);
}

}  // namespace
}  // namespace brisolet::platform
