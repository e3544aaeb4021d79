// The class library's event rules as the handlers see them, on the Qt widgets the forms use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include "platform/controls/ControlEvents.h"

namespace brisolet::platform {
namespace {

// Pins when handlers wired with OnRadioClick, OnCheckClick and OnScrollChange run: on a change of
// state, whether code or the user makes it, and not when a set or click changes nothing. The tests
// bring a widget to its starting state before wiring the handler they count, then act through
// setters or simulated mouse and key events. Some handlers also read the widget, since they must
// find the new state in place. The bar tests add clamping, keys, tab order and the disabled state.
TEST(ControlEventsTest, RadioSelectedByCodeRunsItsClickOnceWithSiblingsAlreadyClear) {
  QWidget group;
  auto* video = new QRadioButton(&group);
  auto* image = new QRadioButton(&group);
  video->setChecked(true);
  int imageClicks = 0;
  // Starts false, so the check below passes only if the handler ran and found the sibling already
  // cleared.
  bool videoClearWhenRun = false;
  OnRadioClick(image, &group, [&] {
    ++imageClicks;
    videoClearWhenRun = !video->isChecked();
  });
  int videoClicks = 0;
  // Qt's toggled signal also fires for the button that loses the selection, so a handler tied to
  // it unfiltered would run here.
  OnRadioClick(video, &group, [&] { ++videoClicks; });

  image->setChecked(true);
  EXPECT_EQ(imageClicks, 1);
  EXPECT_TRUE(videoClearWhenRun);
  EXPECT_EQ(videoClicks, 0) << "the sibling that lost the selection runs nothing";

  image->setChecked(true);
  EXPECT_EQ(imageClicks, 1) << "re-selecting the selected button runs nothing";
}

TEST(ControlEventsTest, UserClickOnRadioRunsItsClickOnlyWhenItBecomesSelected) {
  QWidget group;
  group.resize(200, 60);
  auto* a = new QRadioButton(QStringLiteral("A"), &group);
  auto* b = new QRadioButton(QStringLiteral("B"), &group);
  // Fixed places make the click points certain: (8, 10) is near the left edge of a button 20
  // pixels high, where the indicator is drawn.
  a->setGeometry(0, 0, 100, 20);
  b->setGeometry(0, 30, 100, 20);
  group.show();
  int aClicks = 0;
  int bClicks = 0;
  OnRadioClick(a, &group, [&] { ++aClicks; });
  OnRadioClick(b, &group, [&] { ++bClicks; });

  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, 10));
  EXPECT_TRUE(b->isChecked());
  EXPECT_EQ(bClicks, 1);
  // Qt emits clicked again for a button that is already selected; the count stays at 1 because the
  // selection does not change.
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, 10));
  EXPECT_EQ(bClicks, 1) << "clicking the selected button again runs nothing";
  QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(8, 10));
  EXPECT_EQ(aClicks, 1);
  EXPECT_FALSE(b->isChecked());
}

TEST(ControlEventsTest, CheckBoxSetByCodeRunsItsClickOnlyOnAChange) {
  QCheckBox box;
  int clicks = 0;
  OnCheckClick(&box, &box, [&] { ++clicks; });
  box.setChecked(false);
  EXPECT_EQ(clicks, 0);
  box.setChecked(true);
  EXPECT_EQ(clicks, 1);
  box.setChecked(true);
  EXPECT_EQ(clicks, 1);
  // Clearing the box counts as a change too, unlike a radio button, which runs its handler only
  // when it becomes selected.
  box.setChecked(false);
  EXPECT_EQ(clicks, 2);
}

TEST(ControlEventsTest, UserClickOnCheckBoxTogglesAndRunsItsClick) {
  QCheckBox box(QStringLiteral("Elipse"));
  box.resize(100, 20);
  box.show();
  int clicks = 0;
  bool tickedWhenRun = false;
  OnCheckClick(&box, &box, [&] {
    ++clicks;
    tickedWhenRun = box.isChecked();
  });
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, 10));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(tickedWhenRun);
}

// The expected position is the set one limited to the range, and one change is expected when that
// differs from the start. Setting 20 where the minimum is 50 gives 50: one change from 100, none
// from 50.
struct ScrollCase {
  const char* name;
  int minimum, maximum, start;
  int set;              // the position code sets
  int expected;         // where the bar stands afterwards
  int expectedChanges;  // how often the change handler ran
};

class ScrollBarRuleTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollBarRuleTest, SetFromCodeClampsAndRunsChangeOnlyOnAChange) {
  const ScrollCase& c = GetParam();
  QScrollBar bar(Qt::Horizontal);
  // The range has to come first: a new QScrollBar runs from 0 to 99, so a start of 100 would be
  // cut to 99.
  bar.setRange(c.minimum, c.maximum);
  bar.setValue(c.start);
  int changes = 0;
  int seen = -1;
  OnScrollChange(&bar, &bar, [&] {
    ++changes;
    seen = bar.value();
  });
  bar.setValue(c.set);
  EXPECT_EQ(bar.value(), c.expected);
  EXPECT_EQ(changes, c.expectedChanges);
  if (c.expectedChanges > 0) {
    EXPECT_EQ(seen, c.expected) << "the handler reads the new position";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarRuleTest,
                         ::testing::Values(ScrollCase{"InsideTheRange", 50, 1000, 100, 300, 300, 1},
                                           ScrollCase{"SamePosition", 50, 1000, 100, 100, 100, 0},
                                           ScrollCase{"BelowTheMinimumClamps", 50, 1000, 100, 20, 50, 1},
                                           ScrollCase{"BelowTheMinimumAtTheMinimum", 50, 1000, 50, 20, 50, 0},
                                           ScrollCase{"AboveTheMaximumClamps", 10, 200, 50, 500, 200, 1},
                                           ScrollCase{"NegativeClamps", 0, 100, 0, -5, 0, 0}),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ControlEventsTest, LoweringTheMaximumBelowThePositionMovesItAndRunsChange) {
  QScrollBar bar(Qt::Horizontal);
  bar.setRange(0, 300);
  bar.setValue(250);
  std::vector<int> seen;
  OnScrollChange(&bar, &bar, [&] { seen.push_back(bar.value()); });
  // Qt pulls the position into the new range inside setMaximum, so 250 becomes 120 without a call
  // to setValue, and the handler must still run once.
  bar.setMaximum(120);
  EXPECT_EQ(bar.value(), 120);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], 120);
  bar.setMaximum(150);
  EXPECT_EQ(seen.size(), 1u) << "raising the maximum leaves the position and runs nothing";
}

TEST(ControlEventsTest, ADisabledBarCannotBeMovedByTheUser) {
  QScrollBar bar(Qt::Horizontal);
  bar.setRange(10, 200);
  bar.setValue(50);
  bar.resize(105, 17);
  bar.setEnabled(false);
  bar.show();
  int changes = 0;
  OnScrollChange(&bar, &bar, [&] { ++changes; });
  // In UserClickOnTheBarsArrowRunsChange the same point on a bar of the same size moves it.
  // Position 50 of 10..200 leaves room for the click and the key, so only the disabled state holds
  // it still.
  QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(100, 8));
  QTest::keyClick(&bar, Qt::Key_Right);
  EXPECT_EQ(bar.value(), 50);
  EXPECT_EQ(changes, 0);
}

TEST(ControlEventsTest, UserClickOnTheBarsArrowRunsChange) {
  QScrollBar bar(Qt::Horizontal);
  // A new bar stands at 0, so this range moves it to 1 before the handler is wired; one step then
  // gives 2.
  bar.setRange(1, 10);
  bar.setSingleStep(1);
  bar.setPageStep(1);
  bar.resize(105, 17);
  bar.show();
  int changes = 0;
  OnScrollChange(&bar, &bar, [&] { ++changes; });
  QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(100, 8));  // the right arrow
  EXPECT_EQ(bar.value(), 2);
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace brisolet::platform

namespace brisolet::platform {
namespace {

// The keys of the class library's scroll bar, on a bar of 10..200 with steps 3 and 20 standing at
// 100: each key is a move of the user's, clamped into the range, that runs the change handler when
// the position changes.
struct BarKeyCase {
  const char* name;
  Qt::Orientation orientation;
  Qt::Key key;
  int from;
  int to;
};

class BarKeyTest : public ::testing::TestWithParam<BarKeyCase> {};

TEST_P(BarKeyTest, MovesTheBarAsTheClassLibraryDoes) {
  const BarKeyCase& c = GetParam();
  QWidget form;
  auto* bar = new QScrollBar(c.orientation, &form);
  bar->setRange(10, 200);
  // Steps of 3 and 20 tell the two kinds of move apart: from 100 a small one ends at 97 or 103, a
  // large one at 80 or 120.
  bar->setSingleStep(3);
  bar->setPageStep(20);
  bar->setValue(c.from);
  int changes = 0;
  int seen = -1;
  OnScrollChange(bar, &form, [&] {
    ++changes;
    seen = bar->value();
  });
  form.show();
  QTest::keyClick(bar, c.key);
  EXPECT_EQ(bar->value(), c.to);
  EXPECT_EQ(changes, c.from == c.to ? 0 : 1) << "the handler runs once per change, never for none";
  if (c.from != c.to) {
    EXPECT_EQ(seen, c.to) << "the handler sees the new position";
  }
}

// PageUp from 15 asks for -5 and stops at 10, which is still one change. Up and Down must move a
// horizontal bar as well, just as Left and Right do.
INSTANTIATE_TEST_SUITE_P(
    Keys, BarKeyTest,
    ::testing::Values(BarKeyCase{"LeftStepsBack", Qt::Horizontal, Qt::Key_Left, 100, 97},
                      BarKeyCase{"UpStepsBack", Qt::Horizontal, Qt::Key_Up, 100, 97},
                      BarKeyCase{"RightStepsOn", Qt::Horizontal, Qt::Key_Right, 100, 103},
                      BarKeyCase{"DownStepsOn", Qt::Horizontal, Qt::Key_Down, 100, 103},
                      BarKeyCase{"PageUpIsALargeStepBack", Qt::Horizontal, Qt::Key_PageUp, 100, 80},
                      BarKeyCase{"PageDownIsALargeStepOn", Qt::Horizontal, Qt::Key_PageDown, 100, 120},
                      BarKeyCase{"HomeGoesToTheMinimum", Qt::Horizontal, Qt::Key_Home, 100, 10},
                      BarKeyCase{"EndGoesToTheMaximum", Qt::Horizontal, Qt::Key_End, 100, 200},
                      BarKeyCase{"PageUpStopsAtTheMinimum", Qt::Horizontal, Qt::Key_PageUp, 15, 10},
                      BarKeyCase{"RightAtTheMaximumRunsNothing", Qt::Horizontal, Qt::Key_Right, 200, 200},
                      BarKeyCase{"HomeAtTheMinimumRunsNothing", Qt::Horizontal, Qt::Key_Home, 10, 10},
                      BarKeyCase{"VerticalUpStepsBack", Qt::Vertical, Qt::Key_Up, 100, 97},
                      BarKeyCase{"VerticalPageDownIsALargeStepOn", Qt::Vertical, Qt::Key_PageDown, 100, 120}),
    [](const ::testing::TestParamInfo<BarKeyCase>& info) { return std::string(info.param.name); });

TEST(ControlEventsTest, AWiredBarIsATabStopUnlessDisabled) {
  QWidget form;
  auto* before = new QCheckBox(QStringLiteral("before"), &form);
  auto* bar = new QScrollBar(Qt::Horizontal, &form);
  auto* after = new QCheckBox(QStringLiteral("after"), &form);
  // A QScrollBar takes no focus from the Tab key by default, so it is the wiring that must make it
  // a tab stop; an empty handler is enough.
  OnScrollChange(bar, &form, [] {});
  QWidget::setTabOrder(before, bar);
  QWidget::setTabOrder(bar, after);
  form.show();
  QApplication::setActiveWindow(&form);
  // Widgets get keyboard focus only in the active window, so the test stops here if the form does
  // not become active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), bar);
  bar->setEnabled(false);
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), after) << "a disabled bar is passed over";
  int changes = 0;
  OnScrollChange(bar, &form, [&] { ++changes; });
  // The key is sent to the bar itself, not to the focused widget. The bar stands at 0 of 0..99, so
  // End would move it if it were enabled.
  QTest::keyClick(bar, Qt::Key_End);
  EXPECT_EQ(changes, 0) << "a disabled bar answers no key";
}

}  // namespace
}  // namespace brisolet::platform
