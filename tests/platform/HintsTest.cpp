// Hints: the tooltip's short part, and the application's hint following the mouse.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "platform/controls/Hints.h"
#include "platform/framework/Application.h"
#include "platform/framework/HintRouter.h"
#include "tests/support/RecordingErrors.h"

namespace brisolet::platform {
namespace {

// Two groups of tests share this file. The first splits hint strings into a short and a long part
// and needs no window. The second builds a small window on a real application, installs the hint
// routing and moves a simulated mouse over the controls. Each change of the application's hint is
// appended to a list by the event handler, so a test can check both the current text and how often
// it changed. The window must be exposed and the routing installed before the first move.
struct SplitCase {
  const char* name;
  const char16_t* hint;
  const char16_t* shortPart;
  const char16_t* longPart;
};

class HintSplitTest : public ::testing::TestWithParam<SplitCase> {};

// Without a bar both parts are the whole text, so neither is ever empty for a hint that has text
// but no "|". With several bars the rest stays together: "a|b|c" gives "a" and "b|c". Spaces
// beside the bar are not trimmed.
TEST_P(HintSplitTest, ShortIsBeforeTheFirstBarLongAfterIt) {
  const SplitCase& c = GetParam();
  const QString hint = QString::fromUtf16(c.hint);
  EXPECT_EQ(GetShortHint(hint), QString::fromUtf16(c.shortPart));
  EXPECT_EQ(GetLongHint(hint), QString::fromUtf16(c.longPart));
}

INSTANTIATE_TEST_SUITE_P(Cases, HintSplitTest,
                         ::testing::Values(SplitCase{"ShortAndLong", u"Close|Close and Save Data in Registry",
                                                     u"Close", u"Close and Save Data in Registry"},
                                           SplitCase{"NoBarIsBothParts", u"Preview the ScreenSaver",
                                                     u"Preview the ScreenSaver", u"Preview the ScreenSaver"},
                                           SplitCase{"OnlyTheFirstBarSplits", u"a|b|c", u"a", u"b|c"},
                                           SplitCase{"LeadingSpaceKept", u"DiaMeter| Total Diameter",
                                                     u"DiaMeter", u" Total Diameter"},
                                           SplitCase{"TrailingSpaceKept", u"Close|Quit Without Save ",
                                                     u"Close", u"Quit Without Save "},
                                           SplitCase{"Empty", u"", u"", u""}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                           // The name becomes part of the test's name, where GoogleTest accepts
                           // only letters, digits and underscores, and it must be unique in the
                           // suite.
                           return std::string(info.param.name);
                         });

// A window: a panel with a hint holding a label without one and a button with its own, a button
// whose hint has no "|", and a bare button with nothing around it that has a hint.
class HintRoutingTest : public ::testing::Test {
 protected:
  // `errors` is handed over by reference while `app` is being built, so it has to stay declared
  // before `app`.
  HintRoutingTest() : app(MakeSeams(errors)) {}
  // Runs after each test's body but before the members are destroyed, so it covers errors shown up
  // to then, not ones from tearing down the window or the application.
  ~HintRoutingTest() override { EXPECT_TRUE(errors.empty()) << test_support::Texts(errors); }
  // Static because it is called in the initializer list, before the fixture is fully built.
  static TApplication::Seams MakeSeams(std::vector<test_support::ShownError>& errors) {
    TApplication::Seams seams;
    seams.errors = std::make_unique<test_support::RecordingErrors>(errors);
    return seams;
  }

  void SetUp() override {
    window.resize(300, 200);
    panel = new QWidget(&window);
    panel->setGeometry(0, 0, 200, 100);
    panel->setProperty("hint", QStringLiteral("Preview|The VideoPreview Panel"));
    panel->setProperty("showHint", true);
    inner = new QLabel(QStringLiteral("inside"), panel);
    inner->setGeometry(10, 10, 60, 20);
    ok = new QPushButton(QStringLiteral("OK"), panel);
    ok->setGeometry(100, 10, 60, 20);
    ok->setProperty("hint", QStringLiteral("Close|Close and Save Data in Registry"));
    // The tooltip is off but the hint is still there: the tooltip test expects no text here, while
    // the mouse tests expect the long part.
    ok->setProperty("showHint", false);
    preview = new QPushButton(QStringLiteral("Preview"), &window);
    preview->setGeometry(0, 120, 80, 25);
    preview->setEnabled(false);  // disabled controls still give their hint
    preview->setProperty("hint", QStringLiteral("Preview the ScreenSaver"));
    preview->setProperty("showHint", true);
    bare = new QPushButton(QStringLiteral("bare"), &window);
    bare->setGeometry(200, 150, 80, 25);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    router = &InstallHintRouting(app);
    // Stores the text as it stands while the event runs, so the list keeps the order of the
    // changes as well as their number.
    app.OnHint = [this] { events.push_back(app.Hint()); };
  }

  void MoveTo(QWidget* w) { QTest::mouseMove(w, w->rect().center()); }

  std::vector<test_support::ShownError> errors;  // none expected
  TApplication app;
  QWidget window;
  QWidget* panel = nullptr;
  QLabel* inner = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* preview = nullptr;
  QPushButton* bare = nullptr;
  HintRouter* router = nullptr;
  std::vector<QString> events;
};

TEST_F(HintRoutingTest, TooltipsShowTheShortPartWhereTheyAreOn) {
  ApplyHintTooltips(&window);
  EXPECT_EQ(panel->toolTip(), QStringLiteral("Preview"));
  EXPECT_EQ(preview->toolTip(), QStringLiteral("Preview the ScreenSaver"));
  EXPECT_TRUE(ok->toolTip().isEmpty()) << "its tooltip is off";
  EXPECT_TRUE(inner->toolTip().isEmpty()) << "it has no hint of its own";
}

TEST_F(HintRoutingTest, TheMouseOverAControlGivesTheLongPartOfItsHint) {
  MoveTo(ok);
  EXPECT_EQ(app.Hint(), QStringLiteral("Close and Save Data in Registry"));
  ASSERT_EQ(events.size(), 1u);
}

TEST_F(HintRoutingTest, AControlWithoutAHintGivesItsNearestEnclosingOne) {
  MoveTo(inner);
  EXPECT_EQ(app.Hint(), QStringLiteral("The VideoPreview Panel"));
}

TEST_F(HintRoutingTest, AHintWithoutABarIsGivenWhole) {
  MoveTo(preview);
  EXPECT_EQ(app.Hint(), QStringLiteral("Preview the ScreenSaver"));
}

TEST_F(HintRoutingTest, NoHintAnywhereAroundEmptiesTheHint) {
  MoveTo(ok);
  // The button's parent is the window, which has no hint either, so the search outwards finds
  // nothing and the earlier text is cleared, which counts as a second change.
  MoveTo(bare);
  EXPECT_EQ(app.Hint(), QString());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], QString());
}

TEST_F(HintRoutingTest, TheHintEventRunsOnlyWhenTheTextChanges) {
  MoveTo(inner);
  // (5, 60) lies below the label and the OK button, which both end at y = 30, so the panel itself
  // gets the move.
  QTest::mouseMove(panel, QPoint(5, 60));  // the panel itself: the same text
  QTest::mouseMove(inner, QPoint(3, 3));   // the label again
  EXPECT_EQ(events.size(), 1u);
  MoveTo(ok);
  MoveTo(inner);
  // One event from the first three moves, one for the button's text and one for going back to the
  // panel's: 3.
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(HintRoutingTest, OverAnEmptyPartOfTheWindowNothingIsShownAndTheStartIsEmpty) {
  // x = 250 is right of the panel, which ends at 200, and y = 50 is above the bare button, which
  // starts at 150.
  QTest::mouseMove(&window, QPoint(250, 50));
  EXPECT_TRUE(events.empty()) << "the hint starts empty, so empty is no change";
  EXPECT_EQ(app.Hint(), QString());
}

TEST_F(HintRoutingTest, InstallingTwiceGivesTheSameRouter) { EXPECT_EQ(&InstallHintRouting(app), router); }

}  // namespace
}  // namespace brisolet::platform
